#include "scenario/DeCipher.h"

#include <algorithm>
#include <cstring>

namespace {

// The descrambler's state packed into one register: four 16-bit lanes, lane i holding
// (entry << 8 | Add[entry]) for entry = (place + i) & 3, so the current entry is always the low
// lane and one table look-up by that lane gives the whole step.
struct StepTable {
  // Per lane value: bits 0-7 the new low byte XOR the old one, bits 32-39 the mask byte,
  // bits 40-47 how far to rotate the register right to bring the next entry's lane down.
  std::array<std::uint64_t, 1024> step;

  StepTable(const std::array<int, 4>& mull) {
    for (int a = 0; a < 4; ++a) {
      for (int v = 0; v < 256; ++v) {
        const int k = mull[a] * v;
        const int next = (v + k / DeCipher::AddDivisor) & 0xFF;
        const int place = (k / DeCipher::IndexDivisor) & 3;
        step[a << 8 | v] = static_cast<std::uint64_t>(v ^ next) |
                           static_cast<std::uint64_t>(k & 0xFF) << 32 |
                           static_cast<std::uint64_t>(16 * ((place - a) & 3)) << 40;
      }
    }
  }
};

std::uint64_t RotateRight(std::uint64_t v, unsigned by) { return v >> by | v << ((64 - by) & 63); }

// The mask bytes one after another, the state held in one register while they run.
class Keystream {
 public:
  Keystream(const StepTable& table, const std::array<int, 4>& add, int place) : table_(table) {
    for (int i = 0; i < 4; ++i) {
      const int a = (place + i) & 3;
      lanes_ |= static_cast<std::uint64_t>(a << 8 | (add[a] & 0xFF)) << (16 * i);
    }
  }
  // One dependent table look-up per byte; the whole step is in the entry.
  std::uint8_t Next() {
    const std::uint64_t e = table_.step[lanes_ & 0x3FF];
    lanes_ = RotateRight(lanes_ ^ (e & 0xFF), static_cast<unsigned>(e >> 40));
    return static_cast<std::uint8_t>(e >> 32);
  }
  // Writes the state back into the fields it was read from.
  void Store(std::array<int, 4>& add, int& place) const {
    place = static_cast<int>(lanes_ >> 8) & 3;
    for (int i = 0; i < 4; ++i) {
      const unsigned lane = (lanes_ >> (16 * i)) & 0xFFFF;
      add[lane >> 8] = static_cast<int>(lane & 0xFF);
    }
  }

 private:
  const StepTable& table_;
  std::uint64_t lanes_ = 0;
};

}  // namespace

DeCipher::DeCipher(int seed) : Add(AddTable), Mull(MullTable), place(seed & 3) {}

void DeCipher::execInPlace(std::span<std::uint8_t> bytes) {
  if (bytes.empty()) return;
  const StepTable table(Mull);
  Keystream mask(table, Add, place);
  for (std::uint8_t& b : bytes) b ^= mask.Next();
  mask.Store(Add, place);
}

std::vector<std::uint8_t>* DeCipher::exec(const std::vector<std::uint8_t>* src,
                                          std::vector<std::uint8_t>* dst) {
  if (src == nullptr || dst == nullptr || src->size() < dst->size()) return nullptr;
  if (src != dst) std::copy(src->begin(), src->begin() + dst->size(), dst->begin());
  execInPlace(*dst);
  return dst;
}

namespace {

// Far enough from both ends that no token can fail a bounds check: a token reads at most 65
// bytes (a literal run of 64 after its first byte) and writes at most 64.
constexpr int kMaxTokenRead = 65;
constexpr int kMaxTokenWrite = 64;

// Copies `n` bytes (at most kMaxTokenWrite) in 16-byte words; may write up to 15 bytes past `n`.
void CopyWords(std::uint8_t* dst, const std::uint8_t* src, int n) {
  for (int i = 0; i < n; i += 16) std::memcpy(dst + i, src + i, 16);
}

// Copies a match of `length` (at most 10) from `distance` back, byte by byte in effect: with a
// distance of 8 or more each 8-byte word reads only bytes already written.
void CopyMatch(std::uint8_t* dst, int distance, int length) {
  const std::uint8_t* src = dst - distance;
  if (distance >= 8) {
    std::memcpy(dst, src, 8);
    std::memcpy(dst + 8, src + 8, 8);
  } else {
    for (int i = 0; i < length; ++i) dst[i] = src[i];
  }
}

}  // namespace

template <class Ahead>
std::optional<std::vector<std::uint8_t>> DeCipher::Expand(std::span<const std::uint8_t> s,
                                                          Ahead&& ahead) {
  Error.clear();
  ZeroFilled = false;
  Out.clear();
  OutLen = 0;
  IRead = 3;
  const auto fail = [this](const std::string& why) -> std::optional<std::vector<std::uint8_t>> {
    Error = "corrupt stream at byte " + std::to_string(IRead) + ": " + why;
    Out.clear();
    return std::nullopt;
  };
  if (s.size() < 3) {
    IRead = 0;
    return fail("shorter than its 3-byte header");
  }
  ahead(3);
  const int size = s[0] * 65536 + s[1] * 256 + s[2];
  Out.assign(size, 0);
  const int inLen = static_cast<int>(s.size());
  const std::uint8_t* in = s.data();
  std::uint8_t* out = Out.data();

  // The bulk of the stream: one block check per token covers every bound but a match's
  // distance, and copies move whole words, writing ahead into bytes later tokens overwrite.
  while (IRead + kMaxTokenRead <= inLen && OutLen + kMaxTokenWrite <= size) {
    ahead(IRead + kMaxTokenRead);
    const int c = in[IRead];
    if (c < 0x40) {
      CopyWords(out + OutLen, in + IRead + 1, c + 1);
      OutLen += c + 1;
      IRead += c + 2;
      continue;
    }
    const int length = c < 0x80 ? 2 : ((c >> 4) & 7) + 3;
    const int distance = c < 0x80 ? (c & 0x3F) + 3 : (((c & 0x0F) << 8) | in[IRead + 1]) + 3;
    if (distance > OutLen) return fail("a match reaches before the first output byte");
    CopyMatch(out + OutLen, distance, length);
    OutLen += length;
    if (c < 0x80) out[OutLen++] = in[IRead + 1];
    IRead += 2;
  }

  // The last tokens, each checked against both ends.
  ahead(inLen);
  while (IRead < inLen) {
    const int c = in[IRead];
    if (c < 0x40) {
      const int n = c + 1;
      if (IRead + 1 + n > inLen) return fail("a literal run needs bytes beyond the end");
      if (OutLen + n > size) return fail("a literal run writes beyond the header's length");
      std::copy_n(in + IRead + 1, n, out + OutLen);
      OutLen += n;
      IRead += c + 2;
      continue;
    }
    if (IRead + 2 > inLen) return fail("a match needs a second byte beyond the end");
    int length, distance;
    if (c < 0x80) {
      length = 2;
      distance = (c & 0x3F) + 3;
      if (OutLen + 3 > size) return fail("a short match writes beyond the header's length");
    } else {
      length = ((c >> 4) & 7) + 3;
      distance = (((c & 0x0F) << 8) | in[IRead + 1]) + 3;
      if (OutLen + length > size) return fail("a long match writes beyond the header's length");
    }
    if (distance > OutLen) return fail("a match reaches before the first output byte");
    for (int i = 0; i < length; ++i, ++OutLen) out[OutLen] = out[OutLen - distance];
    if (c < 0x80) out[OutLen++] = in[IRead + 1];
    IRead += 2;
  }
  // Bytes no token wrote read as 0, whatever the word copies wrote ahead.
  ZeroFilled = OutLen < size;
  std::fill(out + OutLen, out + size, 0);
  return std::move(Out);
}

std::optional<std::vector<std::uint8_t>> DeCipher::DeCompress(std::span<const std::uint8_t> s) {
  return Expand(s, [](int) {});
}

std::optional<std::vector<std::uint8_t>> DeCipher::DecodeInPlace(std::span<std::uint8_t> bytes) {
  const StepTable table(Mull);
  Keystream mask(table, Add, place);
  const int length = static_cast<int>(bytes.size());
  int ready = 0;  // Bytes descrambled so far.
  // Two bytes for every token keep pace with the stream's tokens; the loop catches up after a
  // long literal run.
  const auto ahead = [&](int upTo) {
    if (ready + 2 <= length) {
      bytes[ready] ^= mask.Next();
      bytes[ready + 1] ^= mask.Next();
      ready += 2;
    }
    for (upTo = std::min(upTo, length); ready < upTo; ++ready) bytes[ready] ^= mask.Next();
  };
  auto out = Expand(bytes, ahead);
  for (; ready < length; ++ready) bytes[ready] ^= mask.Next();
  mask.Store(Add, place);
  return out;
}
