#include "platform/sdl/TextLayout.h"

#include <thai/thwbrk.h>

#include <algorithm>

#include "platform/Utf8.h"

namespace plat {
namespace {

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

bool isCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Characters that Japanese typesetting keeps off the start of a line.
bool isNoLineStart(char32_t c) {
  static constexpr std::u32string_view kChars =
      U"、。，．・：；？！‼⁇⁈⁉゛゜ヽヾゝゞ々ー’”）〕］｝〉》」』】〙〗…‥〜～"
      U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ)]},.!?:;%";
  return kChars.find(c) != std::u32string_view::npos;
}

// Opening brackets stay with what follows them.
bool isNoLineEnd(char32_t c) {
  static constexpr std::u32string_view kChars = U"（〔［｛〈《「『【〘〖‘“([{";
  return kChars.find(c) != std::u32string_view::npos;
}

// Marks drawn on the character before them; a line never starts with one.
bool isCombining(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) ||
         (c >= 0x0E47 && c <= 0x0E4E) || c == 0x3099 || c == 0x309A || c == 0x200D ||
         (c >= 0xFE00 && c <= 0xFE0F);
}

bool canBreakBetween(char32_t before, char32_t after) {
  if (isCombining(after) || isNoLineStart(after) || isNoLineEnd(before)) return false;
  if (isSpace(before)) return !isSpace(after);
  return isCjk(before) || isCjk(after);
}

struct Glyph {
  char32_t cp;
  std::string utf8;
  int run;
  int face;
};

class LineBuilder {
 public:
  LineBuilder(const std::vector<TextRun>& runs, TextMeasurer& measurer)
      : runs_(runs), measurer_(measurer) {}

  // Width of glyphs [begin, end), measured in stretches of one run and face.
  float width(const std::vector<Glyph>& g, size_t begin, size_t end) {
    float total = 0;
    forEachSpan(g, begin, end, [&](std::string_view text, int run, int face, size_t, size_t) {
      total += measurer_.width(text, runs_[run].style, face);
    });
    return total;
  }

  template <class F>
  void forEachSpan(const std::vector<Glyph>& g, size_t begin, size_t end, F&& visit) {
    std::string text;
    size_t spanStart = begin;
    for (size_t i = begin; i < end; ++i) {
      text += g[i].utf8;
      bool last = i + 1 == end || g[i + 1].run != g[i].run || g[i + 1].face != g[i].face;
      if (last) {
        visit(text, g[i].run, g[i].face, spanStart, i + 1);
        text.clear();
        spanStart = i + 1;
      }
    }
  }

  PlacedLine place(const std::vector<Glyph>& g, size_t begin, size_t end, const TextStyle& base) {
    while (end > begin && isSpace(g[end - 1].cp)) --end;
    PlacedLine line;
    forEachSpan(g, begin, end, [&](std::string_view text, int run, int face, size_t, size_t) {
      PlacedSpan span{std::string(text), runs_[run].style, face, line.width, 0};
      span.width = measurer_.width(text, span.style, face);
      line.width += span.width;
      FontMetrics m = measurer_.metrics(span.style, face);
      line.ascent = std::max(line.ascent, m.ascent);
      line.descent = std::max(line.descent, m.descent);
      line.spans.push_back(std::move(span));
    });
    if (line.spans.empty()) {
      FontMetrics m = measurer_.metrics(base, measurer_.faceFor(' ', -1));
      line.ascent = m.ascent;
      line.descent = m.descent;
    }
    return line;
  }

 private:
  const std::vector<TextRun>& runs_;
  TextMeasurer& measurer_;
};

bool isThai(char32_t c) { return c >= 0x0E01 && c <= 0x0E5B; }

// Thai writes no spaces between words: the word starts inside a run of Thai letters
// [begin, end) come from libthai's dictionary, as glyph indices after begin.
void thaiWordStarts(const std::vector<Glyph>& g, size_t begin, size_t end,
                    std::vector<size_t>& breaks) {
  std::wstring run;
  for (size_t i = begin; i < end; ++i) run += static_cast<wchar_t>(g[i].cp);
  std::vector<int> positions(run.size());
  // A null breaker is libthai's shared one, which loads the dictionary on first use.
  int found = th_brk_wc_find_breaks(nullptr, run.c_str(), positions.data(), positions.size());
  for (int k = 0; k < found; ++k)
    if (positions[k] > 0 && static_cast<size_t>(positions[k]) < run.size())
      breaks.push_back(begin + static_cast<size_t>(positions[k]));
}

// Break positions of one paragraph [begin, end): the glyph indices a line may start at.
std::vector<size_t> breakOpportunities(const std::vector<Glyph>& g, size_t begin, size_t end) {
  std::vector<size_t> breaks;
  for (size_t i = begin + 1; i < end; ++i) {
    if (isThai(g[i - 1].cp) && isThai(g[i].cp)) {
      size_t runStart = i - 1, runEnd = i;
      while (runEnd < end && isThai(g[runEnd].cp)) ++runEnd;
      thaiWordStarts(g, runStart, runEnd, breaks);
      i = runEnd;  // The loop's step then looks at the pair after the run.
      if (i < end && canBreakBetween(g[i - 1].cp, g[i].cp)) breaks.push_back(i);
      continue;
    }
    if (canBreakBetween(g[i - 1].cp, g[i].cp)) breaks.push_back(i);
  }
  breaks.push_back(end);
  return breaks;
}

// Splits one paragraph into line ranges no wider than `maxWidth` where the rules allow.
void wrapParagraph(const std::vector<Glyph>& g, size_t begin, size_t end, float maxWidth,
                   LineBuilder& builder, std::vector<std::pair<size_t, size_t>>& lines) {
  constexpr float kSlack = 0.5f;
  size_t lineStart = begin;
  float lineWidth = 0;
  size_t unitStart = begin;
  for (size_t unitEnd : breakOpportunities(g, begin, end)) {
    size_t contentEnd = unitEnd;
    while (contentEnd > unitStart && isSpace(g[contentEnd - 1].cp)) --contentEnd;
    float content = builder.width(g, unitStart, contentEnd);
    if (lineStart < unitStart && lineWidth + content > maxWidth + kSlack) {
      lines.emplace_back(lineStart, unitStart);
      lineStart = unitStart;
      lineWidth = 0;
    }
    if (lineStart == unitStart && content > maxWidth + kSlack) {
      // A unit wider than the box alone: break between its characters, never before a mark.
      float width = 0;
      for (size_t i = unitStart; i < contentEnd; ++i) {
        size_t clusterEnd = i + 1;
        while (clusterEnd < contentEnd && isCombining(g[clusterEnd].cp)) ++clusterEnd;
        float w = builder.width(g, i, clusterEnd);
        if (i > lineStart && width + w > maxWidth + kSlack) {
          lines.emplace_back(lineStart, i);
          lineStart = i;
          width = 0;
        }
        width += w;
        i = clusterEnd - 1;
      }
      lineWidth = width;
    } else {
      lineWidth += content;
    }
    lineWidth += builder.width(g, contentEnd, unitEnd);
    unitStart = unitEnd;
  }
  lines.emplace_back(lineStart, end);
}

// How far along the free space a line (x) and the block (y) sit: 0, 0.5 or 1. The alignments
// are listed row by row (upper, middle, lower), left to right within a row.
float horizontalFactor(TextAlign a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
float verticalFactor(TextAlign a) { return static_cast<float>(static_cast<int>(a) / 3) * 0.5f; }

}  // namespace

std::u32string decodeUtf8(std::string_view utf8) {
  std::u32string out;
  for (size_t at = 0; at < utf8.size();) {
    const CodePoint cp = utf8At(utf8, at);
    at += cp.size;
    out += cp.value;
  }
  return out;
}

std::string encodeUtf8(std::u32string_view codepoints) {
  std::string out;
  for (char32_t cp : codepoints) appendUtf8(out, cp);
  return out;
}

std::vector<PlacedLine> layoutText(const std::vector<TextRun>& runs, const TextBox& box,
                                   const TextStyle& base, TextMeasurer& measurer) {
  std::vector<Glyph> glyphs;
  int previousFace = -1;
  for (size_t r = 0; r < runs.size(); ++r) {
    const std::string& text = runs[r].text;
    for (size_t at = 0; at < text.size();) {
      const CodePoint read = utf8At(text, at);
      const char32_t cp = read.value;
      at += read.size;
      if (cp == '\r') continue;
      Glyph g{cp, {}, static_cast<int>(r), previousFace};
      if (cp != '\n') {
        appendUtf8(g.utf8, cp);
        g.face = previousFace = measurer.faceFor(cp, previousFace);
      }
      glyphs.push_back(std::move(g));
    }
  }

  LineBuilder builder(runs, measurer);
  std::vector<std::pair<size_t, size_t>> ranges;
  size_t paragraphStart = 0;
  for (size_t i = 0; i <= glyphs.size(); ++i) {
    if (i < glyphs.size() && glyphs[i].cp != '\n') continue;
    if (box.wrap && box.width > 0)
      wrapParagraph(glyphs, paragraphStart, i, box.width, builder, ranges);
    else ranges.emplace_back(paragraphStart, i);
    paragraphStart = i + 1;
  }

  std::vector<PlacedLine> lines;
  float top = 0;
  for (auto [begin, end] : ranges) {
    PlacedLine line = builder.place(glyphs, begin, end, base);
    line.left = (box.width - line.width) * horizontalFactor(box.alignment);
    line.baseline = top + line.ascent;
    top += (line.ascent + line.descent) * box.lineSpacing;
    lines.push_back(std::move(line));
  }
  float shift = (box.height - top) * verticalFactor(box.alignment);
  for (auto& line : lines) line.baseline += shift;
  return lines;
}

}  // namespace plat
