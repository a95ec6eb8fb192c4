// Fuzz target: a scenario file text through Base64, the descrambler, the decompressor and UTF-8.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Utf8.h"
#include "scenario/DeCipher.h"
#include "scenario/ScnFile.h"
#include "scenario/TextCodec.h"

namespace {

// Announced lengths up to 16 MB make every run slow without reaching new code, so streams whose
// header announces more than 65535 bytes are passed over.
void Expand(int seed, std::span<const std::uint8_t> stream) {
  if (stream.size() >= 3 && stream[0] != 0) return;
  DeCipher cipher(seed);
  if (auto out = cipher.DeCompress(stream)) SplitLines(plat::wellFormedUtf8(*out));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the seed and the reading: the rest as Base64 text of a scrambled stream
  // (as the player reads it), or as a stream already descrambled.
  const int seed = data[0] & 7;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  if (data[0] & 8) return Expand(seed, rest), 0;
  std::optional<std::vector<std::uint8_t>> bytes =
      Base64Decode({reinterpret_cast<const char*>(rest.data()), rest.size()});
  if (!bytes) return 0;
  DeCipher(seed).exec(&*bytes, &*bytes);
  Expand(seed, *bytes);
  return 0;
}
