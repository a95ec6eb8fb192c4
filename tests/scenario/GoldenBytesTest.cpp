// Golden bytes of scenario file decoding: the descrambler's constants are shared with files
// already written, so its mask must never change, and the shipped scenario files must decode to
// their sources.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "scenario/DeCipher.h"
#include "scenario/ScnFile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(GoldenBytes, TheMaskOfEachSeed) {
  const std::pair<int, Bytes> cases[] = {
      {1,
       {0x51, 0xF8, 0xC8, 0xE0, 0x60, 0xA0, 0x0F, 0xD4, 0xC0, 0x77, 0xFA, 0x35, 0xD8, 0xB4, 0x60,
        0x60}},
      {2,
       {0x0F, 0xC8, 0x51, 0xF8, 0x60, 0xA0, 0x35, 0xC0, 0xE0, 0xD4, 0xD8, 0xB4, 0x60, 0x60, 0x77,
        0xFA}},
      {3,
       {0xF8, 0xC8, 0x51, 0xC0, 0xE0, 0x60, 0xA0, 0x0F, 0xD4, 0xD8, 0xB4, 0x60, 0x60, 0x77, 0xFA,
        0x35}},
  };
  for (const auto& [seed, mask] : cases) {
    Bytes bytes(mask.size(), 0);  // Zeros scramble to the mask itself.
    DeCipher(seed).exec(&bytes, &bytes);
    EXPECT_EQ(bytes, mask) << "seed " << seed;
  }
}

TEST(GoldenBytes, EachShippedScenarioDecodesToItsSource) {
  for (int n = 1; n <= 3; ++n) {
    const std::string packed = ReadFile(std::string(KS_ASSETS_DIR) + "/" + ScnResourceName(n));
    const std::string source =
        ReadFile(std::string(KS_TEST_DATA_DIR) + "/story/scn" + std::to_string(n) + ".txt");
    ASSERT_FALSE(packed.empty()) << n;
    ASSERT_FALSE(source.empty()) << n;
    std::string error;
    const auto decoded = DecodeScnFile(packed, n, error);
    ASSERT_TRUE(decoded) << "scn" << n << "_c: " << error;
    EXPECT_FALSE(decoded->zeroFilled);
    EXPECT_EQ(std::string(decoded->bytes.begin(), decoded->bytes.end()), source) << "scn" << n;
  }
}

}  // namespace
