// Scenario file decoding: the token streams, the descrambler, Base64 and UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>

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
  // Word copies in the bulk of a stream write ahead of the last token; a short stream's tail still
  // reads as zeros: 49 literals copied as 64 bytes, then 14 more, in a header of 73.
  Bytes ahead{0, 0, 73, 48};
  ahead.insert(ahead.end(), 49, 'a');
  ahead.push_back(13);
  ahead.insert(ahead.end(), 14, 'b');
  Bytes expected(49, 'a');
  expected.insert(expected.end(), 14, 'b');
  expected.resize(73, 0);
  EXPECT_EQ(DeCipher(1).DeCompress(ahead), expected);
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

// The token stream read one byte at a time, as plainly as it is defined: the reference for the
// decompressor, which copies whole words away from the ends of its buffers.
std::optional<Bytes> ReferenceDecompress(const Bytes& s) {
  if (s.size() < 3) return std::nullopt;
  Bytes out(s[0] * 65536 + s[1] * 256 + s[2], 0);
  std::size_t r = 3, w = 0;
  while (r < s.size()) {
    const int c = s[r];
    if (c < 0x40) {
      for (int i = 0; i <= c; ++i) {
        if (r + 1 + i >= s.size() || w >= out.size()) return std::nullopt;
        out[w++] = s[r + 1 + i];
      }
      r += c + 2;
      continue;
    }
    if (r + 1 >= s.size()) return std::nullopt;
    const bool isShort = c < 0x80;
    const std::size_t length = isShort ? 2 : ((c >> 4) & 7) + 3;
    const std::size_t distance = isShort ? (c & 0x3F) + 3 : (((c & 0x0F) << 8) | s[r + 1]) + 3;
    if (distance > w || w + length + (isShort ? 1 : 0) > out.size()) return std::nullopt;
    for (std::size_t i = 0; i < length; ++i, ++w) out[w] = out[w - distance];
    if (isShort) out[w++] = s[r + 1];
    r += 2;
  }
  return out;
}

// Random token streams: long literal runs, matches of every length at short and long distances
// (overlapping ones too), headers that fit, fall short or run over.
Bytes RandomStream(std::mt19937& rng, int tokens) {
  Bytes s{0, 0, 0};
  std::size_t produced = 0;
  for (int t = 0; t < tokens; ++t) {
    const unsigned kind = rng() % 4;
    if (kind == 0 || produced < 3) {
      const int n = 1 + static_cast<int>(rng() % 64);
      s.push_back(static_cast<std::uint8_t>(n - 1));
      for (int i = 0; i < n; ++i) s.push_back(static_cast<std::uint8_t>('a' + rng() % 26));
      produced += n;
    } else if (kind == 1) {
      const std::size_t d = 3 + rng() % std::min<std::size_t>(64, produced - 2);
      s.push_back(static_cast<std::uint8_t>(0x40 | (d - 3)));
      s.push_back(static_cast<std::uint8_t>(rng()));
      produced += 3;
    } else {
      const std::size_t far = std::min<std::size_t>(4096, produced - 2);
      const std::size_t d = 3 + (kind == 2 ? rng() % std::min<std::size_t>(14, far) : rng() % far);
      s.push_back(static_cast<std::uint8_t>(0x80 | (rng() % 8) << 4 | (d - 3) >> 8));
      s.push_back(static_cast<std::uint8_t>((d - 3) & 0xFF));
      produced += ((s[s.size() - 2] >> 4) & 7) + 3;
    }
  }
  const std::size_t size = produced + (rng() % 3 == 0 ? rng() % 100 : 0);
  s[0] = static_cast<std::uint8_t>(size >> 16);
  s[1] = static_cast<std::uint8_t>(size >> 8);
  s[2] = static_cast<std::uint8_t>(size);
  return s;
}

TEST(DeCompress, AgreesWithTheByteByByteReadingOnRandomStreams) {
  std::mt19937 rng(5);
  for (int round = 0; round < 300; ++round) {
    Bytes s = RandomStream(rng, 1 + static_cast<int>(rng() % 400));
    if (round % 3 == 1) s[3 + rng() % (s.size() - 3)] = static_cast<std::uint8_t>(rng());
    if (round % 5 == 2) s.resize(3 + rng() % (s.size() - 3));
    if (round % 7 == 3) s[2] = static_cast<std::uint8_t>(s[2] - 1 - rng() % 20);
    DeCipher cipher(1);
    EXPECT_EQ(cipher.DeCompress(s), ReferenceDecompress(s)) << "round " << round;
  }
}

TEST(DecodeInPlace, EqualsTheDescramblerThenTheDecompressor) {
  std::mt19937 rng(9);
  for (int round = 0; round < 100; ++round) {
    Bytes stream = RandomStream(rng, 1 + static_cast<int>(rng() % 300));
    if (round % 4 == 1) stream[3 + rng() % (stream.size() - 3)] ^= 0x5A;
    if (round % 9 == 2) stream.resize(rng() % 3);
    const int seed = static_cast<int>(rng() % 4);
    DeCipher(seed).exec(&stream, &stream);  // as a file holds it

    Bytes twoSteps = stream, onePass = stream;
    DeCipher a(seed), b(seed);
    a.exec(&twoSteps, &twoSteps);
    const auto expected = a.DeCompress(twoSteps);
    EXPECT_EQ(b.DecodeInPlace(onePass), expected) << "round " << round;
    EXPECT_EQ(onePass, twoSteps);
    EXPECT_EQ(b.Error, a.Error);
    EXPECT_EQ(b.ZeroFilled, a.ZeroFilled);
    EXPECT_EQ(b.Add, a.Add);
    EXPECT_EQ(b.place, a.place);
  }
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
  // Far into a long file the mask still varies and the adder table holds no 0; the state and the
  // last bytes of the first megabyte are fixed, as every packed file depends on them.
  const struct {
    int seed;
    std::array<int, 4> add;
    int place;
    Bytes tail;
  } cases[] = {
      {0,
       {179, 33, 107, 142},
       2,
       {0x4C, 0x2C, 0x8F, 0x8C, 0x1C, 0xAC, 0xB4, 0xEC, 0xFB, 0x9C, 0xE8, 0xCC, 0x08, 0x62, 0xB7,
        0x74}},
      {1,
       {106, 7, 168, 142},
       1,
       {0x74, 0x8F, 0x8C, 0x2C, 0x62, 0xFB, 0x9C, 0x1C, 0xAC, 0xB4, 0xEC, 0xB7, 0x74, 0x71, 0x6B,
        0xFF}},
      {2,
       {106, 93, 188, 142},
       1,
       {0x74, 0x15, 0x9C, 0x2C, 0x8F, 0x8C, 0x1C, 0xAC, 0xB4, 0xEC, 0xB7, 0x74, 0x71, 0x62, 0x78,
        0x6B}},
      {3,
       {106, 93, 168, 36},
       1,
       {0x15, 0x9C, 0x2C, 0x8F, 0x8C, 0x1C, 0xAC, 0xB4, 0xEC, 0xFB, 0x74, 0xB7, 0x88, 0x62, 0x71,
        0x6B}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    Bytes mask(1 << 20, 0);
    DeCipher whole(c.seed);
    whole.exec(&mask, &mask);
    EXPECT_EQ(whole.Add, c.add);
    EXPECT_EQ(whole.place, c.place);
    EXPECT_EQ(Bytes(mask.end() - 16, mask.end()), c.tail);
    std::array<int, 256> seen{};
    for (std::size_t i = mask.size() - 65536; i < mask.size(); ++i) ++seen[mask[i]];
    const auto distinct = std::count_if(seen.begin(), seen.end(), [](int n) { return n > 0; });
    EXPECT_GT(distinct, 64);

    // Byte by byte, the same mask, and no adder entry at 0 on the way (an entry at 0 would stay
    // there, and the tail above would show it).
    DeCipher stepped(c.seed);
    Bytes one(1);
    for (std::size_t i = 0; i < 65536; ++i) {
      one[0] = 0;
      stepped.exec(&one, &one);
      if (one[0] != mask[i] ||
          std::find(stepped.Add.begin(), stepped.Add.end(), 0) != stepped.Add.end()) {
        ADD_FAILURE() << "byte " << i << ": mask " << int{one[0]} << ", adder entries "
                      << stepped.Add[0] << " " << stepped.Add[1] << " " << stepped.Add[2] << " "
                      << stepped.Add[3];
        break;
      }
    }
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
  const auto decode = [](const std::string& in) {
    return plat::wellFormedUtf8({reinterpret_cast<const std::uint8_t*>(in.data()), in.size()});
  };
  // Each case alone, and between runs of ASCII and of kana, where the decoder reads by words.
  const std::string ascii = "line 42\tA\t", kana = "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86";
  for (const Case& c : cases) {
    EXPECT_EQ(decode(c.in), c.out) << c.in;
    for (const std::string& around : {ascii, kana, ascii + kana, kana + ascii})
      EXPECT_EQ(decode(around + c.in + around + c.in + kana),
                around + c.out + around + c.out + kana)
          << around << c.in;
  }
}

TEST(Base64, LineBreaksAnywhereDecodeAlike) {
  std::mt19937 rng(11);
  Bytes bytes(3000);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  const std::string plain = Base64Encode(bytes);
  std::string wrapped;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    wrapped += plain[i];
    if (rng() % 37 == 0) wrapped += rng() % 2 ? "\r\n" : " ";
  }
  EXPECT_EQ(Base64Decode(wrapped), bytes);
  EXPECT_EQ(Base64Decode(wrapped + "*"), std::nullopt);
  EXPECT_EQ(Base64Decode(wrapped.substr(0, wrapped.size() - 5)), std::nullopt);
}

TEST(ScnFile, SplitsAtLineFeedsOnly) {
  EXPECT_EQ(SplitLines("1\ta\n5\t0\n"), (std::vector<std::string>{"1\ta", "5\t0", ""}));
  EXPECT_EQ(SplitLines("a\r\n\nb"), (std::vector<std::string>{"a\r", "", "b"}));
  EXPECT_EQ(ScnResourceName(2), "lumoxImg/scn_jp/scn2_c");
}

}  // namespace
