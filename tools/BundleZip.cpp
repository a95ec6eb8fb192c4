/*
 * Builds a ZIP archive in memory from named byte strings. One pass appends each entry's local
 * header, name and bytes to the output, while a second string gathers the matching central
 * directory records with their offsets. The directory and the end record follow once all entries
 * are in. Counts and sizes are checked against the width of their fields before they are narrowed,
 * so passing a limit gives a reason and no archive.
 */
#include "tools/BundleZip.h"

#include <array>
#include <cstdint>
#include <limits>

namespace {

// Table-driven CRC-32, low bit first; the table is built on the first call. Empty input gives 0,
// as the start value and the final XOR cancel out.
std::uint32_t Crc32(const std::string& bytes) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// Low byte first, as ZIP wants it on any machine: 0x1234 goes out as 34 12. Higher bits are
// dropped.
void Put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// 1 January 1980, 00:00, the earliest time a ZIP entry can carry.
constexpr std::uint32_t kDosTime = 0;
// Month 1 in bits 5-8 and day 1 in bits 0-4; the year bits count from 1980 and stay 0. A plain 0
// would mean month 0, day 0.
constexpr std::uint32_t kDosDate = (1 << 5) | 1;
constexpr std::uint32_t kUtf8Names = 1 << 11;

// The fields a local header and a central directory record share, from "version needed" on.
void PutCommon(std::string& out, const ZipEntry& e, std::uint32_t crc) {
  Put16(out, 20);  // version needed: 2.0
  Put16(out, kUtf8Names);
  Put16(out, 0);  // stored
  Put16(out, kDosTime);
  Put16(out, kDosDate);
  Put32(out, crc);
  // Compressed and uncompressed size, equal because the entry is stored.
  Put32(out, static_cast<std::uint32_t>(e.bytes.size()));
  Put32(out, static_cast<std::uint32_t>(e.bytes.size()));
  Put16(out, static_cast<std::uint32_t>(e.name.size()));
  Put16(out, 0);  // no extra field
}

}  // namespace

std::optional<std::string> WriteZip(const std::vector<ZipEntry>& entries, std::string& error) {
  constexpr std::uint64_t kLimit = std::numeric_limits<std::uint32_t>::max();
  if (entries.size() > 0xFFFF) {
    error = "more than 65535 files";
    return std::nullopt;
  }
  std::string out, directory;
  for (const ZipEntry& e : entries) {
    if (e.name.size() > 0xFFFF) {
      error = "the file name \"" + e.name.substr(0, 64) + "…\" is too long";
      return std::nullopt;
    }
    // 30 is the local header without its name: the signature's 4 bytes and the 26 of PutCommon.
    // The test also keeps the offset below within 32 bits.
    if (out.size() + e.bytes.size() + e.name.size() + 30 > kLimit) {
      error = "the bundle would pass 4 GiB";
      return std::nullopt;
    }
    const std::uint32_t crc = Crc32(e.bytes);
    // Taken before the header is appended, so the directory record points at the header's
    // signature.
    const auto offset = static_cast<std::uint32_t>(out.size());
    Put32(out, 0x04034b50);
    PutCommon(out, e, crc);
    out += e.name;
    out += e.bytes;

    Put32(directory, 0x02014b50);
    Put16(directory, 20);  // made by: 2.0
    PutCommon(directory, e, crc);
    Put16(directory, 0);  // no comment
    Put16(directory, 0);  // disk 0
    Put16(directory, 0);  // internal attributes
    Put32(directory, 0);  // external attributes
    Put32(directory, offset);
    directory += e.name;
  }
  // The loop did not count the directory; 22 is the size of the end record.
  if (out.size() + directory.size() + 22 > kLimit) {
    error = "the bundle would pass 4 GiB";
    return std::nullopt;
  }
  const auto directoryOffset = static_cast<std::uint32_t>(out.size());
  out += directory;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  // Entries on this disk, then entries in total: the same number in a one-disk archive.
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put32(out, static_cast<std::uint32_t>(directory.size()));
  Put32(out, directoryOffset);
  Put16(out, 0);  // no comment
  return out;
}
