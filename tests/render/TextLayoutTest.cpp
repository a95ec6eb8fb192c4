#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/TextLayout.h"

namespace {

using plat::TextAlign;

// Every character is 10 px wide, ideographs and kana 20, combining marks 0; face 1 draws
// Japanese, face 2 Thai, face 0 the rest (digits and spaces stay with the face before them).
class FakeMeasurer : public plat::TextMeasurer {
 public:
  int faceFor(char32_t c, int previous) override {
    if (c >= 0x3000 && c <= 0x9FFF) return 1;
    if (c >= 0x0E00 && c <= 0x0E7F) return 2;
    if ((c == ' ' || (c >= '0' && c <= '9')) && previous >= 0) return previous;
    return 0;
  }
  float width(std::string_view utf8, const plat::TextStyle& style, int) override {
    float w = 0;
    for (char32_t c : plat::decodeUtf8(utf8)) {
      bool mark = c == 0x0E35 || c == 0x0E48;
      w += mark ? 0 : (c >= 0x3000 ? 20 : 10) * style.size / 10;
    }
    return w;
  }
  plat::FontMetrics metrics(const plat::TextStyle& style, int face) override {
    return {style.size * (face == 1 ? 0.9f : 0.8f), style.size * 0.2f};
  }
};

std::vector<std::string> lines(std::string_view markup, float width, bool wrap = true) {
  FakeMeasurer m;
  plat::TextStyle base;
  base.size = 10;
  plat::TextBox box{width, 100, TextAlign::UpperLeft, wrap, 1};
  std::vector<std::string> out;
  for (const auto& line : plat::layoutText(plat::parseRichText(markup, base), box, base, m)) {
    std::string text;
    for (const auto& span : line.spans) text += span.text;
    out.push_back(text);
  }
  return out;
}

using Lines = std::vector<std::string>;

TEST(TextLayout, WrapsAtSpacesAndLineFeeds) {
  EXPECT_EQ(lines("aaa bbb ccc", 75), (Lines{"aaa bbb", "ccc"}));
  EXPECT_EQ(lines("aaa bbb ccc", 69), (Lines{"aaa", "bbb", "ccc"}));
  EXPECT_EQ(lines("one\ntwo\r\n\nthree", 1000), (Lines{"one", "two", "", "three"}));
  EXPECT_EQ(lines("aaa bbb ccc", 30, false), (Lines{"aaa bbb ccc"}));
  // A word wider than the box breaks between its characters.
  EXPECT_EQ(lines("abcdefgh", 30), (Lines{"abc", "def", "gh"}));
  // Style changes inside a word do not open a break.
  EXPECT_EQ(lines("ab<b>cd</b>ef gh", 65), (Lines{"abcdef", "gh"}));
}

TEST(TextLayout, JapaneseBreaksBetweenCharactersButNotBeforeClosingMarks) {
  // Four 20 px ideographs fit in 80 px; the full stop may not start the next line, so the
  // character before it moves down with it.
  EXPECT_EQ(lines("吾輩は猫。である", 80), (Lines{"吾輩は", "猫。であ", "る"}));
  EXPECT_EQ(lines("あいう」えお", 60), (Lines{"あい", "う」え", "お"}));
  EXPECT_EQ(lines("あい…うえ", 45), (Lines{"あ", "い…", "うえ"}));
  // An opening bracket stays with what follows it.
  EXPECT_EQ(lines("あい「うえ」", 60), (Lines{"あい", "「う", "え」"}));
  EXPECT_EQ(lines("abc日本", 60), (Lines{"abc日", "本"}));
}

TEST(TextLayout, ThaiWrapsOnlyAtDictionaryWordBoundaries) {
  // Thai writes no spaces: a line ends only where libthai's dictionary ends a word
  // (เครื่องบิน|กระดาษ|ลำ|สุดท้าย|ถูก|ดูด|หาย|เข้า|ไป|ใน|ท้อง|ฟ้า|ยาม|พระ|อาทิตย์|ตก).
  EXPECT_EQ(
      lines("เครื่องบินกระดาษลำสุดท้ายถูกดูดหายเข้าไปในท้องฟ้ายามพระอาทิตย์ตก", 100),
      (Lines{"เครื่องบิน", "กระดาษลำ", "สุดท้ายถูก", "ดูดหายเข้า", "ไปในท้อง", "ฟ้ายามพระ", "อาทิตย์ตก"}));
  // Around a Thai run the other rules still hold: a space breaks, a full stop stays put.
  EXPECT_EQ(lines("ab ฉันชอบกิน.", 50), (Lines{"ab", "ฉัน", "ชอบ", "กิน."}));
}

TEST(TextLayout, ThaiMarksStayOnTheirBase) {
  // "กี่" is one base with two marks: an emergency break never separates them.
  EXPECT_EQ(lines("กี่กี่กี่", 15), (Lines{"กี่", "กี่", "กี่"}));
}

TEST(TextLayout, FacesPerCharacterAndBaselinesByAscent) {
  FakeMeasurer m;
  plat::TextStyle base;
  base.size = 10;
  plat::TextBox box{1000, 100, TextAlign::UpperLeft, true, 1};
  auto placed = plat::layoutText(plat::parseRichText("ab 12日本 3ไทย x", base), box, base, m);
  ASSERT_EQ(placed.size(), 1u);
  std::vector<std::pair<std::string, int>> spans;
  for (const auto& s : placed[0].spans) spans.emplace_back(s.text, s.face);
  EXPECT_EQ(spans, (std::vector<std::pair<std::string, int>>{
                       {"ab 12", 0}, {"日本 3", 1}, {"ไทย ", 2}, {"x", 0}}));
  EXPECT_FLOAT_EQ(placed[0].ascent, 9);  // The tallest face on the line sets the baseline.
  EXPECT_FLOAT_EQ(placed[0].baseline, 9);
  EXPECT_FLOAT_EQ(placed[0].spans[1].x, 50);
}

TEST(TextLayout, AlignsLinesInTheBox) {
  FakeMeasurer m;
  plat::TextStyle base;
  base.size = 10;
  struct Case {
    TextAlign align;
    float left, baseline;
  };
  // One 30 px line, 8 px ascent and 2 px descent, in a 100 × 50 box.
  const Case cases[] = {{TextAlign::UpperLeft, 0, 8},    {TextAlign::MiddleCenter, 35, 28},
                        {TextAlign::LowerRight, 70, 48}, {TextAlign::UpperCenter, 35, 8},
                        {TextAlign::MiddleLeft, 0, 28},  {TextAlign::LowerLeft, 0, 48}};
  for (const auto& c : cases) {
    plat::TextBox box{100, 50, c.align, true, 1};
    auto placed = plat::layoutText(plat::parseRichText("abc  ", base), box, base, m);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_FLOAT_EQ(placed[0].left, c.left) << static_cast<int>(c.align);
    EXPECT_FLOAT_EQ(placed[0].baseline, c.baseline) << static_cast<int>(c.align);
  }
}

TEST(TextLayout, MalformedUtf8BecomesReplacementCharacters) {
  // A stray byte, then a sequence cut short: one replacement for each.
  EXPECT_EQ(plat::decodeUtf8("a\xff\xe3\x81"), (std::u32string{U'a', 0xFFFD, 0xFFFD}));
  EXPECT_EQ(plat::decodeUtf8("\xc0\xaf"), (std::u32string{0xFFFD, 0xFFFD}));  // Overlong.
  EXPECT_EQ(plat::decodeUtf8("\xe6\x97\xa5"), std::u32string{U'日'});
}

}  // namespace
