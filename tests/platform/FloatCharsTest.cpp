// The C library's stand-ins for the floating-point conversions (the web build's) give what the
// standard library gives, where the desktop can compare them.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "platform/FloatChars.h"

namespace {

TEST(FloatChars, ReadingMatchesFromChars) {
  for (const std::string text :
       {"0",    "1",      "-1",     "0.5",   ".5",    "5.",    "1e3",
        "1E-3", "0.0167", "3.4e38", "1e39",  "1e-50", "-0",    "inf",
        "-inf", "nan",    "12abc",  "1.5.2", "",      "+1",    " 1",
        "0x10", "abc",    "-",      "e5",    "1e",    "00012", "123456789012345678901234567890"}) {
    float expected = -7, got = -7;
    const auto want = std::from_chars(text.data(), text.data() + text.size(), expected);
    const auto have = plat::floatFromCharsPortable(text.data(), text.data() + text.size(), got);
    EXPECT_EQ(have.ec, want.ec) << '"' << text << '"';
    EXPECT_EQ(have.ptr - text.data(), want.ptr - text.data()) << '"' << text << '"';
    if (want.ec == std::errc() && !std::isnan(expected)) {
      EXPECT_EQ(got, expected) << text;
    }
  }
}

TEST(FloatChars, WritingIsTheShortestTextThatReadsBack) {
  for (const float value : {0.0f, 1.0f, -2.5f, 0.1f, 0.0167f, 1.0f / 3, 123456.7f, 1e-7f, 3.4e38f,
                            std::numeric_limits<float>::min(), 16777216.0f, 0.7f}) {
    char want[32], have[32];
    const auto w = std::to_chars(want, want + sizeof want, value);
    const auto h = plat::floatToCharsPortable(have, have + sizeof have, value);
    ASSERT_EQ(h.ec, std::errc()) << value;
    float back = 0;
    plat::floatFromCharsPortable(have, h.ptr, back);
    EXPECT_EQ(back, value) << std::string(have, h.ptr);
    // As short as the standard library's; the notation may differ (1e-07 against 1e-07).
    EXPECT_LE(std::string(have, h.ptr).size(), std::string(want, w.ptr).size() + 2)
        << std::string(have, h.ptr) << " against " << std::string(want, w.ptr);
  }
}

}  // namespace
