/*
 * Checks the rich text parser by turning each run it returns into a short string and comparing the
 * whole list with a table. One overload of describe formats a single run; the other parses markup
 * with a base style and formats the result in order, so a run that is split, merged or missing
 * fails the comparison. The last test checks tag stripping directly on strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/RichText.h"

namespace {

using plat::Color;
using plat::TextStyle;

// A run written as "text|#RRGGBBAA|size|b|i" so that a table can hold the expected runs.
std::string describe(const plat::TextRun& run) {
  // Adding 0.5 before the cast rounds to the nearest byte instead of truncating: 0.5 gives 127.5,
  // then 128, printed as 80.
  auto byte = [](float c) { return static_cast<int>(c * 255.0f + 0.5f); };
  char color[16];
  std::snprintf(color, sizeof color, "#%02X%02X%02X%02X", byte(run.style.color.r),
                byte(run.style.color.g), byte(run.style.color.b), byte(run.style.color.a));
  char size[16];
  // %g drops trailing zeros, so a size of 32.0 prints as "32", as the tables write it.
  std::snprintf(size, sizeof size, "%g", run.style.size);
  return run.text + "|" + color + "|" + size + (run.style.bold ? "|b" : "") +
         (run.style.italic ? "|i" : "");
}

// Without a base, runs start from a default TextStyle, which the tables expect to be opaque white
// at size 32.
std::vector<std::string> describe(std::string_view markup, TextStyle base = {}) {
  std::vector<std::string> out;
  for (const auto& run : plat::parseRichText(markup, base)) out.push_back(describe(run));
  return out;
}

struct Case {
  const char* markup;
  std::vector<std::string> runs;
};

TEST(RichText, TagsStyleTheirRuns) {
  const Case cases[] = {
      {"plain", {"plain|#FFFFFFFF|32"}},
      {"<color=navy>A</color>B", {"A|#000080FF|32", "B|#FFFFFFFF|32"}},
      {"<color=#FF000080>half</color>", {"half|#FF000080|32"}},
      {"<color=#00ff00>g", {"g|#00FF00FF|32"}},
      {" <size=22><color=grey>(3/5)</color></size>", {" |#FFFFFFFF|32", "(3/5)|#808080FF|22"}},
      {"<b>x<i>y</i></b>z", {"x|#FFFFFFFF|32|b", "y|#FFFFFFFF|32|b|i", "z|#FFFFFFFF|32"}},
      {"<size=10><size=20>a</size>b</size>c",
       {"a|#FFFFFFFF|20", "b|#FFFFFFFF|10", "c|#FFFFFFFF|32"}},
      // An empty colour keeps the colour in force, and its closing tag still pairs with it.
      {"<color=red>a<color=>b</color>c</color>d", {"abc|#FF0000FF|32", "d|#FFFFFFFF|32"}},
      {"<size=28><color=></color></size> Name", {" Name|#FFFFFFFF|32"}},
      // Closing one kind of tag never ends another.
      {"<color=red><b>a</color>b</b>", {"a|#FF0000FF|32|b", "b|#FFFFFFFF|32|b"}},
      {"<COLOR=Red>a</Color>", {"a|#FF0000FF|32"}},
      {"<color=\"blue\">q</color>", {"q|#0000FFFF|32"}},
      {"<material=1>m</material>", {"m|#FFFFFFFF|32"}},
  };
  // The markup is streamed because a failure would otherwise not show which row it came from;
  // later rows still run.
  for (const auto& c : cases) EXPECT_EQ(describe(c.markup), c.runs) << c.markup;
}

TEST(RichText, WhatIsNotATagShowsAsWritten) {
  const Case cases[] = {
      {"a < b > c", {"a < b > c|#FFFFFFFF|32"}},
      {"<color=nocolour>x</color>", {"<color=nocolour>x</color>|#FFFFFFFF|32"}},
      {"<color=#12345>x", {"<color=#12345>x|#FFFFFFFF|32"}},
      {"<size=big>x", {"<size=big>x|#FFFFFFFF|32"}},
      {"<size=-3>x", {"<size=-3>x|#FFFFFFFF|32"}},
      {"</b>x", {"</b>x|#FFFFFFFF|32"}},
      {"<u>x</u>", {"<u>x</u>|#FFFFFFFF|32"}},
      {"<b", {"<b|#FFFFFFFF|32"}},
      {"<<b>x", {"<|#FFFFFFFF|32", "x|#FFFFFFFF|32|b"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(c.markup), c.runs) << c.markup;
}

TEST(RichText, ElementAlphaFadesTaggedColours) {
  TextStyle base;
  base.color = Color{1, 1, 1, 0.5f};
  // The six-digit colour counts as fully opaque, so the base alpha of 0.5 alone yields 80.
  EXPECT_EQ(describe("<color=#FF0000>r</color>", base), std::vector<std::string>{"r|#FF000080|32"});
}

TEST(RichText, StripKeepsOnlyShownCharacters) {
  EXPECT_EQ(plat::stripRichTextTags("<color=navy>A</color> <size=22>(x)</size> <u>"), "A (x) <u>");
}

}  // namespace
