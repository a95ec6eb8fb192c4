// The hand-written matchers find what the engine's line patterns find, on random scenario text.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <random>
#include <string>

#include "scenario/ScnLine.h"

namespace {

using Matcher = bool (*)(std::string_view, std::string_view&, std::string_view&);

// Fixes the separator at "&" so that MatchNumber, which takes four arguments, fits the
// three-argument Matcher type of the table below.
bool Anp(std::string_view s, std::string_view& a, std::string_view& b) {
  return scn::MatchNumber(s, "&", a, b);
}
bool Param(std::string_view s, std::string_view& a, std::string_view& b) {
  return scn::MatchNumber(s, " = ", a, b);
}
// MatchNextTab reports one piece, so this adapter puts it in b and empties a. The test compares a
// with want1, which stays empty for a pattern with one group.
bool NextTab(std::string_view s, std::string_view& a, std::string_view& b) {
  a = {};
  return scn::MatchNextTab(s, b);
}

TEST(Matchers, AgreeWithTheLinePatterns) {
  const scn::Patterns& e = scn::LinePatterns();
  const struct {
    const char* name;
    const RE2& pattern;
    Matcher matcher;
  } pairs[] = {
      {"regTab", e.regTab, scn::MatchTab},
      {"regSpc", e.regSpc, scn::MatchWord},
      {"regAnp", e.regAnp, Anp},
      {"regParam", e.regParam, Param},
      {"regNextTab", e.regNextTab, NextTab},
  };
  // Pieces of scenario text: the characters the patterns care about, and some that they do not.
  const std::string pieces[] = {"a", "Z",   "1", "0", "7", "\t", " ", "\r", "\f", "&",
                                "=", " = ", "[", "]", ".", "あ", "😀", "-",  "+"};
  // The constant seed gives the same strings on each run with a given standard library, so a
  // failure can be repeated.
  std::mt19937 random(20261223);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1), length(0, 9);
  for (int round = 0; round < 20000; ++round) {
    std::string s;
    // A length of 0 leaves s empty, so the empty line is tried too.
    for (std::size_t n = length(random); n > 0; --n) s += pieces[piece(random)];
    for (const auto& p : pairs) {
      std::string want1, want2;
      // PartialMatch fails when given more outputs than the pattern has groups, so a one-group
      // pattern fills want2 alone.
      bool wanted = p.pattern.NumberOfCapturingGroups() == 2
                        ? RE2::PartialMatch(s, p.pattern, &want1, &want2)
                        : RE2::PartialMatch(s, p.pattern, &want2);
      std::string_view got1, got2;
      const bool got = p.matcher(s, got1, got2);
      ASSERT_EQ(got, wanted) << p.name << " on \"" << s << '"';
      // After an agreed mismatch the outputs are not compared, so a matcher may leave anything in
      // them.
      if (!got) continue;
      ASSERT_EQ(got1, want1) << p.name << " on \"" << s << '"';
      ASSERT_EQ(got2, want2) << p.name << " on \"" << s << '"';
    }
  }
}

}  // namespace
