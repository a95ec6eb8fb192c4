/*
 * Checks the readers and the adder for numbers in content text: a reader gives a value only when
 * the whole text, apart from blanks around it, is one plain number that fits the type, and nullopt
 * otherwise.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "platform/ContentNumber.h"

namespace {

TEST(ContentNumber, ReadsIntegersWithSignAndBlanks) {
  const struct {
    std::string text;
    std::optional<int> value;
  } cases[] = {
      {"0", 0},
      {"-1", -1},
      {"+7", 7},
      {"  42\t", 42},
      {"007", 7},
      {"2147483647", std::numeric_limits<int>::max()},
      {"-2147483648", std::numeric_limits<int>::min()},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"-", std::nullopt},
      {"1 2", std::nullopt},
      {"3x", std::nullopt},
      {"1.5", std::nullopt},
      {"--1", std::nullopt},
      {"\xef\xbc\x91", std::nullopt},  // a full-width digit is not a digit here
  };
  for (const auto& c : cases) EXPECT_EQ(ks::ReadInt(c.text), c.value) << "\"" << c.text << "\"";
}

TEST(ContentNumber, ReadsPlainDecimals) {
  EXPECT_EQ(ks::ReadDecimal("-84"), -84.0f);
  EXPECT_EQ(ks::ReadDecimal(" 12.5 "), 12.5f);
  EXPECT_EQ(ks::ReadDecimal("+.5"), 0.5f);
  for (const char* bad : {"", ".", "1e5", "nan", "inf", "1.2.3", "1e99", "0x10", "12a"})
    EXPECT_EQ(ks::ReadDecimal(bad), std::nullopt) << bad;
  // Fifty nines are about 1e50, above the largest float of about 3.4e38. The digits are well
  // formed, so only the range check can turn this text down.
  EXPECT_EQ(ks::ReadDecimal(std::string(50, '9')), std::nullopt);
}

TEST(ContentNumber, SumsStayInRange) {
  EXPECT_EQ(ks::AddInts(4, 100), 104);
  EXPECT_EQ(ks::AddInts(std::numeric_limits<int>::max() - 100, 100),
            std::numeric_limits<int>::max());
  // max - 99 + 100 is max + 1, one past the end, so the sum is nullopt instead of an overflow.
  EXPECT_EQ(ks::AddInts(std::numeric_limits<int>::max() - 99, 100), std::nullopt);
}

}  // namespace
