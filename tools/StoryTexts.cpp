/*
 * Finds the translatable texts in scenario, label table and menu sources and records the exact
 * bytes each one takes up. The three entry points parse with the readers for their format, walk
 * the raw source with ForEachLine, and hand pieces of it to a Collector. The pieces must be views
 * into the line they came from, because their offsets are worked out from their addresses. Take
 * then sorts the texts by place in the file and names them.
 */
#include "tools/StoryTexts.h"

#include <algorithm>
#include <functional>
#include <variant>

#include "menu/MenuDef.h"
#include "persist/Records.h"
#include "platform/Utf8.h"
#include "scenario/GString.h"
#include "scenario/ScnLine.h"

namespace {

// StoryText::forbidden is a view, and the texts outlive the functions that make them, so it has to
// point at static text such as this.
constexpr std::string_view kLineBreaks = "\r\n";

// Calls `each` with every line of `source` (1-based number, offset, text without its line feed
// and a carriage return before it).
void ForEachLine(std::string_view source,
                 const std::function<void(int, std::size_t, std::string_view)>& each) {
  // The source "ab\r\ncd" gives (1, 0, "ab") and (2, 4, "cd"). An empty source still gives one
  // empty line, and a final line feed is followed by one more.
  std::size_t start = 0;
  for (int number = 1;; ++number) {
    const std::size_t feed = source.find('\n', start);
    std::string_view line =
        source.substr(start, feed == std::string_view::npos ? feed : feed - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    each(number, start, line);
    if (feed == std::string_view::npos) return;
    start = feed + 1;
  }
}

// Collects the texts of one file; the K-th text of a line gets "#K" once the line has two.
class Collector {
 public:
  explicit Collector(std::string_view file) : file_(file) {}

  void Add(int line, std::size_t lineOffset, std::string_view lineText, std::string_view piece,
           std::string note, std::string_view forbidden) {
    if (piece.empty()) return;
    // piece must lie inside lineText, as the pointers are subtracted; a copy of the text would
    // give a meaningless offset. With the line at 40 and the piece 7 bytes in and 5 long, the text
    // runs from 47 to 52.
    const std::size_t begin = lineOffset + static_cast<std::size_t>(piece.data() - lineText.data());
    texts_.push_back({std::to_string(line), begin, begin + piece.size(), std::string(piece),
                      std::move(note), forbidden});
    lines_.push_back(line);
  }

  std::vector<StoryText> Take() {
    // Sorts indices, not texts, so that texts_ and lines_ stay paired. Sorting is needed because
    // LabelTableTexts adds the characters before the labels, wherever their lines stand.
    std::vector<std::size_t> order(texts_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return texts_[a].begin < texts_[b].begin;
    });
    std::vector<StoryText> out;
    for (std::size_t k = 0; k < order.size(); ++k) {
      StoryText t = texts_[order[k]];
      const int line = lines_[order[k]];
      const auto same = [&](std::size_t j) { return lines_[order[j]] == line; };
      int index = 1;
      for (std::size_t j = k; j > 0 && same(j - 1); --j) ++index;
      const bool several = index > 1 || (k + 1 < order.size() && same(k + 1));
      t.context = std::string(file_) + ":" + t.context;
      if (several) t.context += "#" + std::to_string(index);
      out.push_back(std::move(t));
    }
    return out;
  }

 private:
  std::string_view file_;
  std::vector<StoryText> texts_;
  std::vector<int> lines_;
};

// The field'th tab-separated field of a line, or nothing.
std::string_view Field(std::string_view line, std::size_t field) {
  const std::vector<std::string_view> fields = records::Split(line, '\t');
  // A missing field comes back empty, and Collector::Add drops empty pieces.
  return field < fields.size() ? fields[field] : std::string_view();
}

std::string Speaker(const scn::Dialogue& d, const GString& table) {
  switch (d.kind) {
    case scn::Dialogue::Kind::Narration: return "narration";
    case scn::Dialogue::Kind::Continuation: return "goes on below the text before";
    case scn::Dialogue::Kind::Speaker: break;
  }
  if (d.name.empty()) return "narration";
  const std::string shown = table.CharName(d.name);
  // When the table gives back the name unchanged it is written once; otherwise the shown name
  // comes first and the scenario's own name in brackets.
  return shown == d.name ? "speaker: " + d.name : "speaker: " + shown + " (" + d.name + ")";
}

// A choice label that is one label-table key alone: the table's text is what is translated.
bool IsTableLabel(std::string_view label, const GString& table) {
  // The label is a single code point when its first one takes up all its bytes.
  return !label.empty() && plat::utf8FirstSize(label) == label.size() && table.Label(label);
}

}  // namespace

std::vector<StoryText> ScenarioTexts(std::string_view file, std::string_view source,
                                     const GString& table) {
  Collector texts(file);
  // The last dialogue text in its raw form, bracket tokens included. Title cards and choices use
  // or pass over it but do not change it.
  std::string before;
  ForEachLine(source, [&](int number, std::size_t offset, std::string_view line) {
    const scn::ScnLine read = scn::ReadLine(line);
    if (!read.typed) return;
    // The arguments: everything after the line type's tab.
    const std::string_view prm = line.substr(line.find('\t') + 1);
    if (const auto* d = std::get_if<scn::Dialogue>(&read.statement)) {
      const std::size_t tab = prm.find('\t');
      if (d->noText || tab == std::string_view::npos) return;
      const std::string_view text = prm.substr(tab + 1);
      std::string note = Speaker(*d, table);
      if (!before.empty()) note += "; the line before: " + before;
      texts.Add(number, offset, line, text, std::move(note), kLineBreaks);
      // Set only after the note is made, or the note would quote the text itself.
      before = std::string(text);
    } else if (std::holds_alternative<scn::TitleCard>(read.statement)) {
      const std::vector<std::string_view> fields = records::Split(prm, ',');
      if (fields.size() > 1)
        texts.Add(number, offset, line, fields[1], "title card: the scene's name", ",#\r\n");
    } else if (std::holds_alternative<scn::Choice>(read.statement)) {
      for (const std::string_view entry : records::Split(prm, '#')) {
        // Read without putting in table labels, because the label's size must match the bytes of
        // the source.
        const auto choice = scn::ReadChoice(entry);
        if (!choice || IsTableLabel(choice->label, table)) continue;
        // choice->label is not a view into the line, so the same bytes are cut from entry again. A
        // 6-byte label is bytes 0 to 5, or 1 to 6 in a dark choice, whose first byte is skipped.
        const std::string_view label = entry.substr(choice->dark ? 1 : 0, choice->label.size());
        texts.Add(number, offset, line, label,
                  "choice button; the line before: " + (before.empty() ? "-" : before), "#\r\n");
      }
    }
  });
  return texts.Take();
}

std::vector<StoryText> LabelTableTexts(std::string_view file, std::string_view source) {
  const std::unique_ptr<GString> table = GString::Parse(source, nullptr);
  std::vector<std::string_view> lines;
  std::vector<std::size_t> offsets;
  ForEachLine(source, [&](int, std::size_t offset, std::string_view line) {
    lines.push_back(line);
    offsets.push_back(offset);
  });
  Collector texts(file);
  // The text is the field's first `size` bytes: the field as the table read it, or less.
  const auto add = [&](int number, std::size_t field, std::size_t size, std::string note) {
    // The table's line numbers count from 1 and the vectors from 0.
    const std::size_t i = static_cast<std::size_t>(number - 1);
    if (i >= lines.size()) return;
    texts.Add(number, offsets[i], lines[i], Field(lines[i], field).substr(0, size), std::move(note),
              "\t\r\n");
  };
  for (const auto& [key, number] : table->CharLines)
    add(number, 3, table->Chars.find(key)->second.Man().size(), "the name of character " + key);
  for (const auto& [key, number] : table->LabelLines) {
    const std::string& text = table->Labels.find(key)->second;
    // A title choice's "&N" is the choice it makes, not text.
    std::size_t size = text.size();
    // "Start&2" is cut to its first 5 bytes, "Start". "A&B" and "A&" stay whole, since only
    // digits, and at least one, make a choice number.
    const std::size_t amp = text.rfind('&');
    if (amp != std::string::npos && amp + 1 < text.size() &&
        text.find_first_not_of("0123456789", amp + 1) == std::string::npos)
      size = amp;
    add(number, 1, size, "label " + key);
  }
  return texts.Take();
}

std::vector<StoryText> MenuTexts(std::string_view file, std::string_view source) {
  const MenuDef def = MenuDef::Parse(source);
  Collector texts(file);
  ForEachLine(source, [&](int number, std::size_t offset, std::string_view line) {
    const std::size_t i = static_cast<std::size_t>(number - 1);
    // The first line is passed over, and so is a line for which the definition holds no entry or
    // no type.
    if (i == 0 || i >= def.Menu.size() || !def.Menu[i] || !def.Menu[i]->type) return;
    // The value is taken as the end of the line: 8 bytes of a 20-byte line are bytes 12 to 19.
    // This gives a view into the source, which def's own value is not.
    const std::string_view value = line.substr(line.size() - def.Menu[i]->value.size());
    switch (*def.Menu[i]->type) {
      case 2: texts.Add(number, offset, line, value, "menu page title", kLineBreaks); break;
      case 4:
        // One text with its rows: a translation may need more or fewer of them.
        texts.Add(number, offset, line, value, "menu text; \"#\" starts a new row", kLineBreaks);
        break;
      case 6:
        // Each button is a text of its own. Without an "&" find gives npos, and substr then takes
        // the whole entry.
        for (const std::string_view entry : records::Split(value, '#'))
          texts.Add(number, offset, line, entry.substr(0, entry.find('&')), "menu button",
                    "#&\r\n");
        break;
      case 0:
        // Not shown: the writers' own notes, which a translation carries over all the same.
        texts.Add(number, offset, line, value, "a note in the menu file (not shown)", kLineBreaks);
        break;
      default: break;
    }
  });
  return texts.Take();
}

std::vector<std::string_view> BracketParts(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t at = text.find('['); at != std::string_view::npos; at = text.find('[', at)) {
    // Closes at the first "]", so "[a[b]" is one part. An unclosed "[" ends the search, and the
    // parts found so far are kept.
    const std::size_t close = text.find(']', at);
    if (close == std::string_view::npos) break;
    parts.push_back(text.substr(at, close + 1 - at));
    at = close + 1;
  }
  return parts;
}
