// Golden bytes of scenario file decoding: the descrambler's constants are shared with files
// already written, so its mask must never change, files packed by an earlier version must still
// decode, and the built-in scenario files must decode to their sources.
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

// The text of a packed scenario file, decoded with its file number as seed.
std::string Decoded(const std::string& packedPath, int n) {
  const std::string packed = ReadFile(packedPath);
  EXPECT_FALSE(packed.empty()) << packedPath;
  std::string error;
  const auto decoded = DecodeScnFile(packed, n, error);
  EXPECT_TRUE(decoded) << packedPath << ": " << error;
  if (!decoded) return "";
  EXPECT_FALSE(decoded->zeroFilled) << packedPath;
  return std::string(decoded->bytes.begin(), decoded->bytes.end());
}

// golden/ holds scenario files as an earlier version packed and shipped them, beside their
// sources as they were then: both stay as they are, whatever the story becomes.
TEST(GoldenBytes, ScenarioFilesPackedByAnEarlierVersionStillDecode) {
  const std::string golden = std::string(KS_TEST_DATA_DIR) + "/scenario/golden/scn";
  for (int n = 1; n <= 3; ++n) {
    const std::string source = ReadFile(golden + std::to_string(n) + ".txt");
    ASSERT_FALSE(source.empty()) << n;
    EXPECT_EQ(Decoded(golden + std::to_string(n) + "_c", n), source) << "scn" << n;
  }
}

TEST(GoldenBytes, EachBuiltInScenarioDecodesToItsSource) {
  for (int n = 1; n <= 3; ++n) {
    const std::string source = ReadFile(std::string(KS_TEST_DATA_DIR) + "/../../story/jp/scn" +
                                        std::to_string(n) + ".txt");
    ASSERT_FALSE(source.empty()) << n;
    EXPECT_EQ(Decoded(std::string(KS_STORY_BUILD_DIR) + "/" + ScnResourceName(n), n), source)
        << "scn" << n;
  }
}

}  // namespace
