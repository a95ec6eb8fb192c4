// Scenario file decoding: the token streams, the descrambler, Base64 and UTF-8.
#include <gtest/gtest.h>

#include <random>

#include "platform/Utf8.h"
#include "scenario/DeCipher.h"
#include "scenario/ScnFile.h"
#include "scenario/TextCodec.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Str(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(DeCompress, TokenStreams) {
  struct Case {
    Bytes stream;
    std::optional<Bytes> expected;
  };
  const Case cases[] = {
      {{0, 0, 5, 0x04, 'h', 'e', 'l', 'l', 'o'}, Str("hello")},
      {{0, 0, 9, 0x02, 'a', 'b', 'c', 0xB0, 0x00}, Str("abcabcabc")},
      {{0, 0, 6, 0x02, 'a', 'b', 'c', 0x40, 'x'}, Str("abcabx")},
      {{0, 0, 8, 0x02, 'a', 'b', 'c'}, Bytes{'a', 'b', 'c', 0, 0, 0, 0, 0}},
      {{0, 0, 0}, Bytes{}},
      {{0, 0, 7, 0x00, 'a', 0xB0, 0x00}, std::nullopt},            // Reaches before the first byte.
      {{0, 0}, std::nullopt},                                      // Shorter than the header.
      {{0, 0, 5, 0x04, 'h', 'e'}, std::nullopt},                   // Literal run past the end.
      {{0, 0, 4, 0x02, 'a', 'b', 'c', 0x80}, std::nullopt},        // Match without its second byte.
      {{0, 0, 4, 0x02, 'a', 'b', 'c', 0x40, 'x'}, std::nullopt},   // Short match past the length.
      {{0, 0, 2, 0x02, 'a', 'b', 'c'}, std::nullopt},              // Literals past the length.
      {{0, 0, 8, 0x02, 'a', 'b', 'c', 0xB0, 0x00}, std::nullopt},  // Long match past the length.
      {{0, 0, 9, 0x02, 'a', 'b', 'c', 0x41, 'x'}, std::nullopt},   // Short match distance 4 > 3.
  };
  for (const Case& c : cases) {
    DeCipher cipher(1);
    const auto out = cipher.DeCompress(c.stream);
    EXPECT_EQ(out, c.expected) << testing::PrintToString(c.stream) << " " << cipher.Error;
    EXPECT_EQ(cipher.Error.empty(), c.expected.has_value());
  }
  DeCipher cipher(1);
  cipher.DeCompress(cases[3].stream);
  EXPECT_TRUE(cipher.ZeroFilled);
  cipher.DeCompress(cases[0].stream);
  EXPECT_FALSE(cipher.ZeroFilled);
}

TEST(Descrambler, IsItsOwnInverseAndUsesTheLowTwoSeedBits) {
  std::mt19937 rng(42);
  Bytes start(4096);
  for (auto& b : start) b = static_cast<std::uint8_t>(rng());
  Bytes bytes = start;
  DeCipher(3).exec(&bytes, &bytes);
  EXPECT_NE(bytes, start);
  DeCipher(3).exec(&bytes, &bytes);
  EXPECT_EQ(bytes, start);

  Bytes one(1000, 0), five(1000, 0), two(1000, 0);
  DeCipher(1).exec(&one, &one);
  DeCipher(5).exec(&five, &five);
  DeCipher(2).exec(&two, &two);
  EXPECT_EQ(one, five);
  EXPECT_NE(one, two);
}

TEST(Descrambler, RefusesMissingOrShortSourcesAndChangesNothing) {
  Bytes src(3, 7), dst(4, 9), empty;
  DeCipher cipher(1);
  EXPECT_EQ(cipher.exec(nullptr, &dst), nullptr);
  EXPECT_EQ(cipher.exec(&src, nullptr), nullptr);
  EXPECT_EQ(cipher.exec(&src, &dst), nullptr);
  EXPECT_EQ(dst, Bytes(4, 9));
  EXPECT_EQ(cipher.exec(&src, &empty), &empty);
  // Nothing was consumed: the first mask byte is still the first of a fresh instance.
  Bytes a(1, 0), b(1, 0);
  cipher.exec(&a, &a);
  DeCipher(1).exec(&b, &b);
  EXPECT_EQ(a, b);
}

TEST(Descrambler, KeystreamNeverCollapses) {
  // Each adder entry moves only by its own step; its orbit from the fixed start never holds 0.
  for (int a = 0; a < 4; ++a) {
    int v = DeCipher::AddTable[a];
    for (int step = 0; step < 256; ++step) {
      ASSERT_NE(v, 0) << "entry " << a << " after " << step << " steps";
      v = (v + DeCipher::MullTable[a] * v / DeCipher::AddDivisor) & 0xFF;
    }
  }
  for (int seed = 0; seed < 4; ++seed) {
    Bytes mask(1 << 20, 0);
    DeCipher(seed).exec(&mask, &mask);
    std::array<int, 256> seen{};
    for (std::size_t i = mask.size() - 65536; i < mask.size(); ++i) ++seen[mask[i]];
    const auto distinct = std::count_if(seen.begin(), seen.end(), [](int n) { return n > 0; });
    EXPECT_GT(distinct, 64) << "seed " << seed;  // The tail of 1 MB still varies.
  }
}

TEST(Base64, DecodesWrappedTextAndRejectsTheRest) {
  EXPECT_EQ(Base64Decode("aGVs\nbG8=\r\n"), Str("hello"));
  EXPECT_EQ(Base64Decode(" aGVsbA== "), Str("hell"));
  EXPECT_EQ(Base64Decode(""), Bytes{});
  for (const char* bad : {"aGVsbA=", "aGVsbA", "aGV*bG8=", "aGVsbA==aGVs", "a===", "aGVsb"})
    EXPECT_EQ(Base64Decode(bad), std::nullopt) << bad;
  std::mt19937 rng(7);
  for (int n = 0; n < 40; ++n) {
    Bytes bytes(n);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    EXPECT_EQ(Base64Decode(Base64Encode(bytes)), bytes);
  }
}

TEST(Utf8, IllFormedSequencesBecomeReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"a\xE3\x81\x82z", "a\xE3\x81\x82z"},  // Well-formed passes through.
      {"a\x80z", "a" + r + "z"},
      {"\xE3\x81", r},  // Truncated at the end: one replacement.
      {"\xE3\x81z", r + "z"},
      {"\xC0\xAF", r + r},                  // Overlong.
      {"\xED\xA0\x80", r + r + r},          // Surrogate.
      {"\xF4\x90\x80\x80", r + r + r + r},  // Above U+10FFFF.
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(
        plat::wellFormedUtf8({reinterpret_cast<const std::uint8_t*>(c.in.data()), c.in.size()}),
        c.out)
        << c.in;
}

TEST(ScnFile, SplitsAtLineFeedsOnly) {
  EXPECT_EQ(SplitLines("1\ta\n5\t0\n"), (std::vector<std::string>{"1\ta", "5\t0", ""}));
  EXPECT_EQ(SplitLines("a\r\n\nb"), (std::vector<std::string>{"a\r", "", "b"}));
  EXPECT_EQ(ScnResourceName(2), "lumoxImg/scn_jp/scn2_c");
}

}  // namespace
