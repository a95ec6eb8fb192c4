/*
 * Tells an editor what stands where in a scenario line. ReferencesOf lets the player's reader
 * decide what the line means, then goes over the raw parameter text again to find the bytes each
 * name or target came from. SlotAt has to work on unfinished lines, so it looks just at the type
 * and the separators before the cursor; its cases must follow the same field layout as the Add
 * overloads. ChaptersOf cuts a whole file at its title cards.
 */
#include "tools/LspScenario.h"

#include <optional>
#include <variant>

#include "platform/ContentNumber.h"
#include "platform/Utf8.h"
#include "scenario/GString.h"
#include "scenario/ScnLine.h"

namespace lsp {

namespace {

using ks::ReadInt;

// A field of a separated list and where it starts.
struct Field {
  std::string_view text;
  std::size_t at = 0;
};

// Splits s at each sep and gives every field its offset in the line, where at is the offset of s
// itself. "1#25" at offset 2 gives "1" at 2 and "25" at 4. Empty fields are kept and an empty s
// gives one empty field, so element 0 exists.
std::vector<Field> FieldsOf(std::string_view s, char sep, std::size_t at) {
  std::vector<Field> out;
  for (std::size_t start = 0;;) {
    const std::size_t end = s.find(sep, start);
    out.push_back({s.substr(start, end == std::string_view::npos ? end : end - start), at + start});
    if (end == std::string_view::npos) return out;
    start = end + 1;
  }
}

// Gathers the references of one line. prm_ and the parts cut from it are views into that line, so
// pointer differences give byte offsets; a part copied into a string of its own would break them.
// Run moves the list out, so a collector serves one line.
class Collector {
 public:
  Collector(int fileNumber, const GString* table) : fileNumber_(fileNumber), table_(table) {}

  std::vector<Reference> Run(std::string_view line) {
    std::string_view typeText, prm;
    if (!scn::MatchTab(line, typeText, prm)) return {};
    const scn::ScnLine read = scn::ReadLine(line);
    prm_ = prm;
    at_ = static_cast<std::size_t>(prm.data() - line.data());
    // The overload for the statement's type does the work, so a new statement type needs an Add of
    // its own.
    std::visit([&](const auto& statement) { Add(statement); }, read.statement);
    return std::move(out_);
  }

 private:
  void Add(const scn::Malformed&) {}
  void Add(const scn::PartEnd&) {}
  void Add(const scn::Dialogue& d) {
    std::string_view speaker, text;
    if (d.kind == scn::Dialogue::Kind::Speaker && scn::MatchTab(prm_, speaker, text))
      Speaker(Offset(speaker), speaker.size(), d.colorKey);
  }
  void Add(const scn::Jump& jump) { Target(at_, prm_.size(), fileNumber_, jump.target); }
  void Add(const scn::Choice&) {
    for (const Field& f : FieldsOf(prm_, '#', at_)) {
      // The label is put in only to read the choice's number. The stretch is measured on the raw
      // field, as the label's text is not in the line: "Yes&12" marks the "12", and a field
      // without "&" is marked whole.
      const std::string labelled = table_ ? scn::WithLabel(f.text, *table_) : std::string(f.text);
      const std::optional<scn::ChoiceEntry> choice = scn::ReadChoice(labelled);
      if (!choice) continue;
      const std::size_t amp = f.text.rfind('&');
      const std::size_t from = amp == std::string_view::npos ? 0 : amp + 1;
      Target(f.at + from, f.text.size() - from, fileNumber_, choice->num);
    }
  }
  void Add(const scn::Condition& c) {
    // The line is the last field that reads as it.
    const std::vector<Field> fields = FieldsOf(prm_, '\t', at_);
    for (auto it = fields.rbegin(); it != fields.rend(); ++it)
      if (ReadInt(it->text) == c.target)
        return Target(it->at, it->text.size(), fileNumber_, c.target);
  }
  void Add(const scn::Switch&) {
    std::string_view kind, list;
    if (!scn::MatchTab(prm_, kind, list)) return;
    // Entries that do not read as a number are passed over; the others each become a target in
    // this same file.
    for (const Field& f : FieldsOf(list, '#', Offset(list)))
      if (auto t = ReadInt(f.text)) Target(f.at, f.text.size(), fileNumber_, *t);
  }
  void Add(const scn::FileSwitch& s) {
    const std::vector<Field> fields = FieldsOf(prm_, '\t', at_);
    if (fields.size() < 2) return;
    // Both fields form one stretch with the tab between them: "1\t20" at offset 3 covers bytes 3
    // to 7, the end excluded. Parts count from 0 and file numbers from 1.
    Target(fields[0].at, fields[1].at + fields[1].text.size() - fields[0].at, s.part + 1, s.line);
  }
  void Add(const scn::TitleCard& card) {
    const std::vector<Field> fields = FieldsOf(prm_, ',', at_);
    if (fields.size() >= 3) Background(fields[2], card.bg);
  }
  void Add(const scn::Background& line) {
    if (line.bg == "_") return;
    Background({prm_.substr(0, prm_.find('[')), at_}, line.bg);
  }
  void Add(const scn::Sky& sky) {
    if (sky.name != ".") Background(FieldsOf(prm_, ',', at_)[0], sky.name);
  }
  void Add(const scn::Scroll& scroll) {
    if (scroll.bg != ".") Background(FieldsOf(prm_, ',', at_)[0], scroll.bg);
  }
  void Add(const scn::Faces& faces) {
    std::size_t k = 0;
    for (const Field& f : FieldsOf(prm_, '\t', at_)) {
      // Empty fields have no item, so k advances on filled ones alone to keep fields and items
      // paired.
      if (f.text.empty()) continue;
      if (k >= faces.items.size()) return;
      Face(f, faces.items[k++]);
    }
  }

  // A face code ("Asmile.e2.m1[33]" after its position) names the face and its layers.
  void Face(const Field& f, const scn::FaceItem& item) {
    if (item.single || item.look.empty() || item.p == 0 || item.key == "0") return;
    std::string_view number, code = f.text;
    // Cuts the code free of its position in front and a bracketed suffix behind. Both cuts leave a
    // view of the field, which Offset needs.
    if (std::string_view rest; scn::MatchNumber(f.text, "&", number, rest)) code = rest;
    if (code.ends_with(']')) code = code.substr(0, code.rfind('['));
    const std::size_t at = Offset(code, f);
    const std::size_t keySize = item.key.size();
    if (item.p != 3) {
      if (auto layers = scn::ReadLayers(item.look)) {
        // The + 1 steps over a dot. With key "A" and base "smile", "Asmile.e2.m1" has its e layer
        // at 1 + 5 + 1 = 7 and its m layer at 7 + 2 + 1 = 10; the first picture covers the 6 bytes
        // before the first dot.
        const std::size_t e = keySize + layers->base.size() + 1;
        const std::size_t m = e + layers->e.size() + 1;
        Picture(at, e - 1, "lumoxImg/" + item.key + layers->base);
        Picture(at + e, layers->e.size(), "lumoxImg/" + layers->e);
        Picture(at + m, code.size() - m, "lumoxImg/" + layers->m);
        return;
      }
    }
    Picture(at, code.size(), "lumoxImg/" + item.key + item.look);
  }

  std::size_t Offset(std::string_view part) const {
    return at_ + static_cast<std::size_t>(part.data() - prm_.data());
  }
  static std::size_t Offset(std::string_view part, const Field& f) {
    return f.at + static_cast<std::size_t>(part.data() - f.text.data());
  }

  void Background(const Field& f, const std::string& name) {
    Picture(f.at, f.text.size(), "lumoxImg/bg/" + name);
  }
  void Picture(std::size_t at, std::size_t size, std::string name) {
    out_.push_back({Reference::Kind::Picture, at, at + size, 0, 0, std::move(name)});
  }
  void Speaker(std::size_t at, std::size_t size, std::string key) {
    out_.push_back({Reference::Kind::Speaker, at, at + size, 0, 0, std::move(key)});
  }
  void Target(std::size_t at, std::size_t size, int file, int line) {
    out_.push_back({Reference::Kind::Target, at, at + size, file, line, ""});
  }

  int fileNumber_;
  const GString* table_;
  std::string_view prm_;
  std::size_t at_ = 0;
  std::vector<Reference> out_;
};

}  // namespace

std::vector<Reference> ReferencesOf(std::string_view line, int fileNumber, const GString* table) {
  return Collector(fileNumber, table).Run(line);
}

Slot SlotAt(std::string_view line, std::size_t offset) {
  const std::string_view before = line.substr(0, std::min(offset, line.size()));
  const std::size_t tab = before.find('\t');
  if (tab == std::string_view::npos) return Slot::None;
  const std::optional<int> type = ReadInt(before.substr(0, tab));
  const std::string_view prm = before.substr(tab + 1);
  const auto has = [&](char c) { return prm.find(c) != std::string_view::npos; };
  switch (type.value_or(0)) {
    // Two commas before the cursor put it in the third field, the card's picture.
    case 1: return std::count(prm.begin(), prm.end(), ',') == 2 ? Slot::Background : Slot::None;
    case 2: return has('[') ? Slot::None : Slot::Background;
    case 3: return Slot::Face;
    case 4: {
      const std::size_t second = prm.find('\t');
      if (second == std::string_view::npos) return Slot::Speaker;
      const std::string_view text = prm.substr(second + 1);
      const std::size_t open = text.rfind('[');
      const std::size_t close = text.rfind(']');
      // The cursor is inside a bracket when the last "[" has no "]" after it: "Hi [6 1 2" is
      // inside, "Hi [6 1 2] " is not.
      return open != std::string_view::npos && (close == std::string_view::npos || close < open)
                 ? Slot::BracketCode
                 : Slot::None;
    }
    case 11:
    case 25: return has(',') ? Slot::None : Slot::Background;
    default: return Slot::None;
  }
}

const std::vector<BracketCode>& BracketCodes() {
  static const std::vector<BracketCode> codes = {
      {1, "[1 index = value]", "sets flag index (0-19) to value (0-255)"},
      {2, "[2 index = ±number]", "raises or lowers parameter index (0-19)"},
      {3, "[3 index = ±number]", "raises or lowers parameter index (0-19)"},
      {4, "[4 ticks]", "waits that many stage ticks (a fraction is allowed)"},
      {5, "[5 who facecode]", "shows a face code at the speaker's stage position"},
      {6, "[6 who motion]", "a face motion: 1 hop, 2 slide, 3 and 4 exits"},
      {7, "[7 who kind]", "the speech mark"},
      {12, "[12]", "the centre face plays its animation"},
      {13, "[13]", "this line cannot be skipped and the menu is hidden"},
      {14, "[14 key]", "at the start: the colours of another character's entry"},
      {15, "[15 index]", "sets system flag index (0-4)"},
      {16, "[16 place]", "at the start: the dialogue window at the top (1-5) or bottom (0)"},
      {17, "[17 n]", "the particle effect on (n ≠ 0) or off"},
      {20, "[20 name]", "changes the background picture"},
      {21, "[21 …]", "the eye-catch picture and title"},
      {22, "[22 sub]", "a curtain transition"},
      {24, "[24 file x y]", "starts the mosaic overlay"},
      {26, "[26 w]", "makes the background w screens wide"},
      {27, "[27 sub …]", "background and sky layout"},
      {28, "[28 sub]", "pans the background"},
      {42, "[42 …]", "a face comes in"},
      {43, "[43 …]", "a face goes out"},
      {60, "[60 music NAME]", "music, sound or voice: [60 music NAME], [60 sound NAME]"},
  };
  return codes;
}

std::vector<Chapter> ChaptersOf(const std::vector<std::string>& lines) {
  std::vector<Chapter> out;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const scn::ScnLine line = scn::ReadLine(lines[k]);
    const auto* card = std::get_if<scn::TitleCard>(&line.statement);
    if (!card) continue;
    // A new card ends the chapter before it. Cards at 0 and 10 in a file of 25 lines give 0 to 9
    // and 10 to 24; lines before the first card belong to no chapter.
    if (!out.empty()) out.back().last = static_cast<int>(k) - 1;
    out.push_back({static_cast<int>(k), static_cast<int>(lines.size()) - 1, card->number,
                   card->title, card->bg});
  }
  return out;
}

}  // namespace lsp
