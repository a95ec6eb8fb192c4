/*
 * Splits a scenario line into its type and arguments, reads the arguments as that type demands
 * and, for the types that change the scene, also lists the stage commands to queue. ReadLine
 * drives this: MatchTab cuts off the type, LineReader builds the statement, and a CommandsOf
 * overload turns the finished statement into commands. Failures travel as values, either as the
 * whole statement or as the `bad` member of faces and dialogue, which keeps what was read before
 * the failure. Milder findings go to an errors vector passed by reference through the helpers. The
 * matchers return views into the given text, so columns can be worked out from offsets and pointer
 * distances.
 */
#include "scenario/ScnLine.h"

#include <re2/re2.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <type_traits>

#include "persist/Save.h"
#include "persist/SvUnit.h"
#include "platform/ContentNumber.h"
#include "platform/Utf8.h"
#include "scenario/GString.h"
#include "stage/BgRecord.h"

namespace scn {

namespace {

// The flags and parameters of a save record, and the system flags.
constexpr int kRecordFields = SvUnit::FlagCount;
static_assert(SvUnit::ParmCount == SvUnit::FlagCount, "flag and parameter tokens share an index");
// Taken from the save's own type, so the range check of token 15 follows the array's size. It is
// an int because it is compared with a signed index.
constexpr int kSysFlags = static_cast<int>(std::tuple_size_v<decltype(Save::SysFlg)>);

// The same five characters as RE2's \s, which leaves out the vertical tab; MatchWord must agree
// with regSpc on them.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// `regEn`: a text and the extra part in its last square brackets.
bool MatchEn(std::string_view s, std::string& text, std::string& extra) {
  // Searching for "]" first is a shortcut: the pattern needs that character, so without it the
  // regular expression need not run. The greedy first group selects the last usable "[":
  // "a[b]c[d]" gives "a[b]c" and "d". Without a match both outputs keep their values, which
  // FaceItemOf relies on.
  return s.find(']') != std::string_view::npos &&
         RE2::PartialMatch(s, LinePatterns().regEn, &text, &extra);
}

// Lets callers read optional trailing fields without a size check. The empty string is static
// because a reference to it is returned; any other result lives only as long as `fields`.
const std::string& FieldAt(const std::vector<std::string>& fields, std::size_t k) {
  static const std::string empty;
  return k < fields.size() ? fields[k] : empty;
}

/// One face item, or why it is malformed.
std::optional<Malformed> FaceItemOf(std::size_t k, std::string_view item, int column,
                                    std::vector<std::string>& errors, FaceItem& out) {
  std::string_view position, rest;
  // An item may name its position: "3&M" goes to position 3 wherever it stands in the list.
  // Without one, the item's place counts, so the first goes to 1 and the fifth to 5. The limit of
  // five applies only to these, and position 0 can only be reached by naming it.
  if (MatchNumber(item, "&", position, rest)) {
    auto given = ks::ReadInt(position);
    if (!given || *given < 0 || *given > 5)
      return Malformed{"stage position " + std::string(position) + " is outside 0 to 5", column};
    out.p = *given;
    out.body = rest;
    // "o" is a single character too, so a placeholder also gets `single` below. Whoever tells the
    // two apart has to look at `placeholder` first.
    out.placeholder = rest == "o";
  } else {
    if (k >= 5)
      return Malformed{"a sixth face item without a position: " + std::string(item), column};
    out.p = static_cast<int>(k) + 1;
    out.body = item;
  }
  out.body = KeptName(out.body, "a face item", errors);
  // Returns before any splitting, so a single-character item has its character in `body` only,
  // while `key` and `look` stay empty.
  if (plat::utf8Count(out.body) == 1) {
    out.single = true;
    return std::nullopt;
  }
  std::string code = out.body, bracket;
  if (MatchEn(out.body, code, bracket)) {
    std::string_view first = bracket, second;
    // A lone number is no match for MatchWord, which then leaves `first` as the whole bracket. So
    // "[3]" means effect 3 with motion 0, and "[44 2]" means effect 44 with motion 2.
    const bool both = MatchWord(bracket, first, second);
    auto effect = ks::ReadInt(first);
    auto motion = both ? ks::ReadInt(second) : std::optional<int>(0);
    if (!effect || !motion)
      return Malformed{"face effect [" + bracket + "] is not an effect and a motion number",
                       column};
    out.effect = *effect;
    out.motion = *motion;
    // For effect 44 the second number is a count of faces. A bare "[44]" has motion 0 and is
    // therefore refused here.
    if (out.effect == 44 && (out.motion < 1 || out.motion > 4))
      return Malformed{"the Neko layout takes 1 to 4 faces, not " + std::to_string(out.motion),
                       column};
  }
  // The first character is the key, the rest the expression.
  const std::size_t first = plat::utf8FirstSize(code);
  out.key = code;
  // Cuts by the byte size of the first character, so a multi-byte key stays whole: "Ksmile"
  // becomes key "K" and look "smile". A code of one character, as in "K[3]", leaves `look` empty.
  if (first < code.size()) {
    out.key = code.substr(0, first);
    out.look = code.substr(first);
  }
  return std::nullopt;
}

/// The face items of prm, whose first byte is at column `at`.
Faces FacesAt(std::string_view prm, std::vector<std::string>& errors, int at) {
  Faces faces;
  std::size_t k = 0;
  // The counter k advances for empty items as well, so a skipped field still uses up its position:
  // in "Ka", tab, tab, "Mb", the second face has k = 2 and goes to position 3.
  for (std::size_t start = 0;; ++k) {
    const std::size_t tab = prm.find('\t', start);
    const std::string_view item =
        prm.substr(start, tab == std::string_view::npos ? tab : tab - start);
    FaceItem face;
    // An empty item (a tab too many) addresses nothing.
    if (!item.empty()) {
      if (auto bad = FaceItemOf(k, item, at + static_cast<int>(start), errors, face)) {
        faces.bad = std::move(bad);
        return faces;
      }
      faces.items.push_back(std::move(face));
    }
    if (tab == std::string_view::npos) return faces;
    start = tab + 1;
  }
}

/// The window directive, the text and its tokens, the first malformed one in `bad`.
void DialogueTextAt(std::string_view text, int textAt, Dialogue& line,
                    std::vector<std::string>& errors) {
  std::string code, value, rest;
  // The pattern wants at least one character after the bracket, so a text that is just "[16 2]"
  // has no directive and its bracket is scanned as an ordinary token. The same happens to a
  // leading bracket with a code other than 16 or 14, since `directive` then stays unset and
  // nothing is cut off.
  if (text.starts_with('[') &&
      RE2::PartialMatch(text, LinePatterns().regEn0, &code, &value, &rest)) {
    const auto n = ks::ReadInt(code);
    if (n == 16) {
      auto place = ks::ReadInt(value);
      if (!place) {
        // Returning before `line.text` is set leaves the text empty and `badAt` at 0, so nothing
        // of this line comes before the failure.
        line.bad = Malformed{"window place \"" + value + "\" is not a number", textAt};
        return;
      }
      line.directive = Directive{16, *place, ""};
      if (*place < 0 || *place > 5)
        errors.push_back("name box position " + std::to_string(*place) + " is outside 1 to 5");
    } else if (n == 14) {
      line.directive = Directive{14, 0, value};
    }
    if (line.directive) {
      // Columns go on counting in the full line although the directive is cut off. For "[16 2]Hi"
      // the lengths are 8 and 2, so `textAt` moves by 6. Both statements use the old size of
      // `text`, so the column must be moved before the prefix is removed.
      textAt += static_cast<int>(text.size() - rest.size());
      text.remove_prefix(text.size() - rest.size());
    }
  }
  line.text = text;
  // Token offsets count from the start of `line.text`, columns from the start of the scenario
  // line. Each token ends at the first "]" after its "[", so brackets do not nest. Scanning
  // resumes just past that "]", and a failure keeps the tokens already collected.
  for (std::size_t i = text.find('['); i != std::string_view::npos; i = text.find('[', i)) {
    const int column = textAt + static_cast<int>(i);
    const std::size_t close = text.find(']', i + 1);
    if (close == std::string_view::npos) {
      line.bad = Malformed{"\"[\" without a closing \"]\"", column};
      line.badAt = i;
      return;
    }
    auto token = ReadToken(text.substr(i + 1, close - i - 1), errors);
    if (auto* bad = std::get_if<Malformed>(&token)) {
      // ReadToken sees only the text between the brackets and reports column 1, so its reason is
      // kept and the column replaced by that of the "[".
      line.bad = Malformed{bad->reason, column};
      line.badAt = i;
      return;
    }
    Token& t = std::get<Token>(token);
    t.at = i;
    t.end = close + 1;
    line.tokens.push_back(std::move(t));
    i = close + 1;
  }
}

/// Reads the statement of one line type; `at` is the column of the arguments.
class LineReader {
 public:
  // Keeps a reference to the caller's vector, which must outlive the reader; ReadLine uses a
  // temporary reader for one call.
  LineReader(std::vector<std::string>& errors, int at) : errors_(errors), at_(at) {}

  Statement Read(int type, std::string_view prm) {
    switch (type) {
      case 1: return TitleCardOf(prm);
      case 2: return BackgroundOf(prm);
      case 3: return FacesAt(prm, errors_, at_);
      case 4: return DialogueOf(prm);
      case 5: {
        auto target = ks::ReadInt(prm);
        if (!target) return Bad("jump target \"" + std::string(prm) + "\" is not a line number");
        return Jump{*target};
      }
      // The entries stay raw text here. WithLabel needs the label table, which the reader does not
      // have, so splitting an entry into label and number is left to ReadChoice.
      case 6: return Choice{Split(prm, '#')};
      case 7: return ConditionOf(prm);
      case 8: return SwitchOf(prm);
      case 9: {
        auto n = ks::ReadInt(prm);
        if (!n) return Bad("part end \"" + std::string(prm) + "\" is not a number");
        if (*n < 1 || *n > 4) return Bad("unknown part end " + std::to_string(*n));
        return PartEnd{*n};
      }
      case 10: {
        const auto f = Split(prm, '\t');
        auto part = ks::ReadInt(FieldAt(f, 0));
        auto line = ks::ReadInt(FieldAt(f, 1));
        if (!part || !line) return Bad("a file switch needs a part and a line number");
        if (*part < 0 || *part > 2)
          return Bad("part " + std::to_string(*part) + " is not 0, 1 or 2");
        return FileSwitch{*part, *line};
      }
      case 11: return SkyOf(prm);
      case 25: return ScrollOf(prm);
      default: return Bad("unknown line type " + std::to_string(type));
    }
  }

 private:
  // Points at the start of the arguments unless given a column. Face items and dialogue tokens do
  // not come through here, as they work out columns of their own.
  Malformed Bad(std::string why, int column = 0) const {
    return Malformed{std::move(why), column > 0 ? column : at_};
  }

  Statement TitleCardOf(std::string_view prm) {
    const auto p = Split(prm, ',');
    if (p.size() < 3) return Bad("a title card needs number, scene name and background");
    auto m = ks::ReadInt(p[0]);
    if (!m) return Bad("title card number \"" + p[0] + "\" is not a number");
    // Splitting at commas means the title cannot contain one, so "#" is the only separator left to
    // replace in it. p[1] is copied, which lets the finding below quote the title as written.
    TitleCard card{*m, p[1], KeptName(p[2], "the background", errors_)};
    // "#" would end the scene name's field of a save record.
    if (card.title.find('#') != std::string::npos) {
      std::replace(card.title.begin(), card.title.end(), '#', ' ');
      errors_.push_back("\"#\" in the scene name replaced by a space: " + p[1]);
    }
    return card;
  }

  Statement BackgroundOf(std::string_view prm) {
    Background line;
    std::string bg, extra;
    // Brackets after the name hold a stage command: "room[25 1]" gives background "room" and extra
    // "25 1", later queued as "$25 1". Without brackets `extra` stays unset, and no such command
    // is queued.
    if (MatchEn(prm, bg, extra)) {
      line.bg = KeptName(bg, "the background", errors_);
      line.extra = KeptName(extra, "the overlay command", errors_);
    } else {
      line.bg = KeptName(prm, "the background", errors_);
    }
    return line;
  }

  Statement DialogueOf(std::string_view prm) {
    Dialogue line;
    std::string_view speaker, text;
    // MatchTab skips leading tabs, so a tab before "A", tab, "Hi" still yields speaker "A". Only
    // when no second field follows does a leading tab mean narration.
    if (MatchTab(prm, speaker, text)) {
      line.speaker = speaker;
      if (speaker == "/") {
        line.kind = Dialogue::Kind::Continuation;
      } else {
        line.kind = Dialogue::Kind::Speaker;
        line.name = speaker == "_" ? "" : std::string(speaker);
        line.positionKey = line.name;
        // The colour key comes from the field as written, so "_" shows no name but still looks up
        // its colours under "_". A bracketed key overrides it below, except "." and "o", which
        // fall back to the name shown.
        line.colorKey = line.speaker;
        std::string shown, key;
        if (MatchEn(line.name, shown, key)) {
          line.name = shown;
          line.positionKey = key;
          line.colorKey = key == "." || key == "o" ? shown : key;
        }
      }
    } else {
      // Neither a speaker field and text nor a leading tab and text ("A\t"): a line without a
      // speaker whose text is what follows a leading tab, or nothing.
      line.kind = Dialogue::Kind::Narration;
      line.noText = !MatchNextTab(prm, text);
      // The empty text must be a view at the end of `prm` and not a literal: the column below is
      // the distance between the two data pointers, which is only defined within one buffer.
      if (line.noText) text = prm.substr(prm.size());
    }
    const int textAt = at_ + static_cast<int>(text.data() - prm.data());
    DialogueTextAt(text, textAt, line, errors_);
    return line;
  }

  Statement ConditionOf(std::string_view prm) {
    std::string kindText, valueText, targetText;
    Condition c;
    c.prm = prm;
    // An example is kind "1", tab, index "5", tab, ">= 10", tab, "200", which reads as operator
    // ">=", value 10 and target 200. The operator can be any run without white space and is not
    // checked here. The value must be plain digits, so a negative one fails the match.
    if (!RE2::PartialMatch(prm, LinePatterns().regJmpIf, &kindText, &c.indexText, &c.op, &valueText,
                           &targetText)) {
      return Bad("a condition needs kind, index, operator and value, and a line");
    }
    auto kind = ks::ReadInt(kindText);
    auto value = ks::ReadInt(valueText);
    auto target = ks::ReadInt(targetText);
    if (!kind || !value || !target) return Bad("a condition's kind, value or line is not a number");
    c.kind = *kind;
    c.value = *value;
    c.target = *target;
    auto index = ks::ReadInt(c.indexText);
    if (c.kind == 1 || c.kind == 2) {
      if (!index || *index < 0 || *index >= kRecordFields)
        return Bad("index \"" + c.indexText + "\" is outside 0 to 19");
    }
    // Kinds other than 1 and 2 may have an index that is not a number. It becomes 0 here, and the
    // original text remains in `indexText`.
    c.index = index.value_or(0);
    return c;
  }

  Statement SwitchOf(std::string_view prm) {
    std::string_view kindText, list;
    if (!MatchTab(prm, kindText, list))
      return Bad("a switch needs a kind, a tab and a list of lines");
    auto kind = ks::ReadInt(kindText);
    if (!kind) return Bad("the switch kind \"" + std::string(kindText) + "\" is not a number");
    return Switch{*kind, Split(list, '#')};
  }

  Statement SkyOf(std::string_view prm) {
    const auto p = Split(prm, ',');
    auto n = ks::ReadInt(FieldAt(p, 1));
    if (!n) return Bad("a sky line needs a name and a number");
    // Only kind 0 puts height and layout into its commands, so only it must have all four fields.
    // p[0] below exists in any case, because Split returns at least one piece.
    if (*n == 0 && p.size() < 4) return Bad("sky line 0 needs name, 0, height and layout");
    return Sky{KeptName(p[0], "the sky", errors_), *n, FieldAt(p, 2), FieldAt(p, 3)};
  }

  Statement ScrollOf(std::string_view prm) {
    const auto p = Split(prm, ',');
    // The width belongs to a new wide background; "." keeps the current one.
    if (p.size() < 3 || (p[0] != "." && p.size() < 4))
      return Bad("a scroll line needs background, page, move and width");
    auto d = ks::ReadInt(p[1]);
    auto b = ks::ReadInt(p[2]);
    if (!d || !b) return Bad("scroll page or move is not a number");
    // Tries the sums that CommandsOf will make with plain int arithmetic, where an overflow would
    // be undefined. 11 and 9 are the largest and smallest amounts added to the page, and 10 is
    // added to the move.
    if (!ks::AddInts(*d, 11) || !ks::AddInts(*d, 9) || !ks::AddInts(*b, 10))
      return Bad("scroll page or move is out of range");
    const std::string bg = p[0] == "." ? p[0] : KeptName(p[0], "the background", errors_);
    return Scroll{bg, *d, *b, FieldAt(p, 3)};
  }

  std::vector<std::string>& errors_;
  int at_;
};

/// The stage commands of the line types that queue a scene change ("$0 next" not included).
std::vector<std::string> CommandsOf(const TitleCard& line) {
  // Numbers from 4 up are shifted down by 3, so 4 becomes card 1 and 5 becomes card 2, while 1 to
  // 3 stay as they are.
  const int card = line.number < 4 ? line.number : line.number - 3;
  return {"$22 3", "#29",  "$20 " + line.bg, "$21 " + std::to_string(card) + "," + line.title,
          "$22 2", "#90",  "$22 4",          "#35",
          "$21 ",  "$22 0"};
}

std::vector<std::string> CommandsOf(const Background& line) {
  std::vector<std::string> out{"$22 3", "#30"};
  // "_" leaves out the two commands that name a new background, but the opening and closing
  // commands and any extra one are still queued.
  if (line.bg != "_") {
    out.push_back("$20 " + line.bg);
    out.push_back("$27 6");
  }
  if (line.extra) out.push_back("$" + *line.extra);
  out.insert(out.end(), {"$22 1", "#23", "$22 0"});
  return out;
}

std::vector<std::string> CommandsOf(const Sky& line) {
  const std::string& sky = line.name;
  switch (line.n) {
    case 0:
      return {"$22 4", "#29", "$27 0 " + sky + " " + line.height, "$27 " + line.layout,
              "$22 1", "#29"};
    case 1:
      return {"$27 0 " + (sky == "." ? std::string("sky") : sky) + " 1", "$27 1", "$28 1", "#68",
              "$27 2"};
    case 2: return {"$27 2", "$20 " + sky, "$28 2", "#68", "$27 1"};
    case 3: return {"$27 1", "$28 1", "#160", "$20 " + sky, "$28 2", "#50", "$27 1"};
    case 4: return {"$27 0 " + sky + " 2", "$27 4", "$28 4", "#130", "$27 5"};
    // An unknown sky number is not malformed: the line reads normally and queues nothing.
    default: return {};
  }
}

std::vector<std::string> CommandsOf(const Scroll& line) {
  // The reader made sure that these sums fit.
  const int last = line.page + (line.move == 4 ? 11 : line.move == 3 ? 9 : 10);
  std::vector<std::string> out;
  const bool newBg = line.bg != ".";
  if (newBg) out.insert(out.end(), {"$22 3", "#29", "$20 " + line.bg, "$26 " + line.width});
  out.push_back("$27 " + std::to_string(line.page + 10));
  out.push_back("$28 " + std::to_string(line.move + 10));
  if (line.move != 9) out.push_back("#70");
  out.push_back("$27 " + std::to_string(last));
  if (newBg) out.insert(out.end(), {"$22 1", "#29"});
  return out;
}

}  // namespace

Faces ReadFaces(std::string_view prm, std::vector<std::string>& errors) {
  return FacesAt(prm, errors, 1);
}

std::optional<Layers> ReadLayers(std::string_view look) {
  Layers layers;
  // The last layer takes everything after the second dot, further dots included: "a.b.c.d" gives
  // base "a", e "b" and m "c.d". The search for a dot only spares the regular expression when
  // there is none.
  if (look.find('.') == std::string_view::npos ||
      !RE2::PartialMatch(look, LinePatterns().regFaceEm, &layers.base, &layers.e, &layers.m))
    return std::nullopt;
  return layers;
}

std::variant<Token, Malformed> ReadToken(std::string_view inner, std::vector<std::string>& errors) {
  Token t;
  t.inner = inner;
  std::string_view code = inner, arg;
  if (MatchWord(inner, code, arg)) t.arg = arg;
  else code = inner;
  auto value = ks::ReadInt(code);
  const auto bad = [&](std::string why) { return Malformed{std::move(why), 1}; };
  if (!value) return bad("token [" + std::string(inner) + "] has no numeric code");
  t.code = *value;
  // Shared by codes 1, 2 and 3: stores the index and hands back what follows " = ". The index is a
  // run of digits and cannot carry a minus sign, so only its upper end is checked.
  const auto indexed = [&](std::string_view form,
                           std::string_view& rest) -> std::optional<Malformed> {
    std::string_view indexText;
    if (!MatchNumber(arg, " = ", indexText, rest))
      return bad("the token needs \"" + std::string(form) + "\"");
    auto index = ks::ReadInt(indexText);
    if (!index || *index >= kRecordFields)
      return bad("index \"" + std::string(indexText) + "\" is outside 0 to 19");
    t.index = *index;
    return std::nullopt;
  };
  std::string_view rest;
  switch (t.code) {
    case 1: {
      if (auto fail = indexed("index = value", rest)) return *fail;
      auto v = ks::ReadInt(rest);
      if (!v || *v < 0 || *v > 255)
        return bad("flag value \"" + std::string(rest) + "\" is outside 0 to 255");
      t.value = *v;
      break;
    }
    case 2:
    case 3: {
      if (auto fail = indexed("index = ±number", rest)) return *fail;
      // front() has a character to read because MatchNumber succeeds only if something follows the
      // separator. Sign and size are stored apart: "7 = -3" gives index 7, sign -1 and value 3.
      t.sign = rest.front() == '+' ? 1 : -1;
      auto number = ks::ReadInt(rest.substr(1));
      if (!number)
        return bad("parameter change \"" + std::string(rest) + "\" is not a sign and a number");
      t.value = *number;
      break;
    }
    case 4: {
      auto ticks = ks::ReadDecimal(t.arg);
      if (!ticks) return bad("wait \"" + t.arg + "\" is not a number");
      // Compares the whole part as a float, before anything converts it to an int, where a value
      // out of range would be undefined. The bound applies in both directions, and the sign itself
      // is not checked.
      if (std::fabs(std::trunc(*ticks)) > static_cast<float>(std::numeric_limits<int>::max() / 2))
        return bad("wait \"" + t.arg + "\" is too long");
      t.ticks = *ticks;
      break;
    }
    case 15: {
      auto index = ks::ReadInt(t.arg);
      if (!index || *index < 0 || *index >= kSysFlags)
        return bad("system flag \"" + t.arg + "\" is outside 0 to 4");
      t.index = *index;
      break;
    }
    case 5:
    case 6:
    case 7: {
      // Splits at the first space only, so later spaces belong to `what`: "A smile x" gives who
      // "A" and what "smile x". A space with nothing after it is refused.
      const auto space = t.arg.find(' ');
      if (space == std::string::npos || space + 1 == t.arg.size())
        return bad("token [" + t.inner + "] needs who and " +
                   (t.code == 7   ? "kind"
                    : t.code == 5 ? "a face code"
                                  : "a motion"));
      t.who = t.arg.substr(0, space);
      t.what = t.arg.substr(space + 1);
      break;
    }
    case 13: break;
    default: {
      // A stage command. The background record keeps the names of those of the background
      // record, which are read as their opcode reads them.
      if (!IsBgOpcode(t.code)) break;
      // Names are replaced before the command is parsed, so the check sees the same text that the
      // token carries on. `arg` was copied earlier and keeps the original characters.
      t.inner = KeptName(t.inner, "a stage command", errors);
      auto command = ReadBgCommand(CommandFields(t.inner).All());
      if (auto* why = std::get_if<std::string>(&command))
        return bad("stage command [" + t.inner + "]: " + *why);
      break;
    }
  }
  return t;
}

const Patterns& LinePatterns() {
  // Compiled once, on the first call, since building a regular expression costs far more than
  // using it. Initialisation of a local static is thread-safe, and a const RE2 can be shared
  // between threads.
  static const Patterns patterns;
  return patterns;
}

bool MatchTab(std::string_view s, std::string_view& head, std::string_view& rest) {
  // Every start before the first tab after the first non-tab meets that same tab.
  const std::size_t start = s.find_first_not_of('\t');
  if (start == std::string_view::npos) return false;
  const std::size_t tab = s.find('\t', start);
  // The rest may itself begin with a tab: "4", tab, tab, "Hello" gives "4" and a tab with "Hello",
  // which DialogueOf then reads as narration. On failure neither output is touched.
  if (tab == std::string_view::npos || tab + 1 == s.size()) return false;
  head = s.substr(start, tab - start);
  rest = s.substr(tab + 1);
  return true;
}

bool MatchNextTab(std::string_view s, std::string_view& rest) {
  if (s.size() < 2 || s[0] != '\t') return false;
  rest = s.substr(1);
  return true;
}

bool MatchWord(std::string_view s, std::string_view& word, std::string_view& rest) {
  // Only the first word can match: any later start meets the same white space or the end.
  std::size_t start = 0;
  while (start < s.size() && IsSpace(s[start])) ++start;
  std::size_t end = start;
  while (end < s.size() && !IsSpace(s[end])) ++end;
  if (end == start || end + 1 >= s.size()) return false;
  word = s.substr(start, end - start);
  // Drops exactly one white space, so further ones stay at the front of `rest`. The outputs are
  // written only on success, and callers preset them with their fallback.
  rest = s.substr(end + 1);
  return true;
}

bool MatchNumber(std::string_view s, std::string_view sep, std::string_view& number,
                 std::string_view& rest) {
  for (std::size_t start = 0; start < s.size();) {
    while (start < s.size() && !IsDigit(s[start])) ++start;
    std::size_t end = start;
    while (end < s.size() && IsDigit(s[end])) ++end;
    if (end == start) return false;
    // Digit runs are tried whole: in "a12b3&x", 12 is passed over because "b" follows it, and 3
    // matches. Trying shorter parts of a run would gain nothing as long as `sep` does not begin
    // with a digit, which holds for "&" and " = ".
    if (s.substr(end).starts_with(sep) && end + sep.size() < s.size()) {
      number = s.substr(start, end - start);
      rest = s.substr(end + sep.size());
      return true;
    }
    start = end;
  }
  return false;
}

Dialogue ReadDialogueText(std::string_view text, std::vector<std::string>& errors) {
  Dialogue line;
  // Columns count from 1 within this text, not within a whole line, and the speaker fields keep
  // their defaults.
  DialogueTextAt(text, 1, line, errors);
  return line;
}

ScnLine ReadLine(std::string_view line) {
  ScnLine out;
  std::string_view typeText, prm;
  if (!MatchTab(line, typeText, prm)) {
    out.statement = Malformed{"not a line type, a tab and arguments", 1};
    return out;
  }
  auto type = ks::ReadInt(typeText);
  if (!type) {
    out.statement = Malformed{"not a line type, a tab and arguments: the line type \"" +
                                  std::string(typeText) + "\" is not a number",
                              1};
    return out;
  }
  out.typed = true;
  out.type = *type;
  // `prm` is a view into `line`, so the pointer distance is its byte offset: for "5", tab, "120"
  // it is 2, which makes column 3.
  const int at = static_cast<int>(prm.data() - line.data()) + 1;
  out.statement = LineReader(out.errors, at).Read(*type, prm);
  std::visit(
      [&](const auto& statement) {
        using T = std::decay_t<decltype(statement)>;
        // The condition must be evaluated at compile time, because the other statement types have
        // no CommandsOf overload and the call would not compile for them. A malformed line
        // therefore has no commands.
        if constexpr (std::is_same_v<T, TitleCard> || std::is_same_v<T, Background> ||
                      std::is_same_v<T, Sky> || std::is_same_v<T, Scroll>)
          out.commands = CommandsOf(statement);
      },
      out.statement);
  return out;
}

std::optional<ChoiceEntry> ReadChoice(std::string_view entry) {
  // Takes the last "&", so a label may contain others: "Tea & cake&12" gives "Tea & cake" and 12.
  // Label and number must both be non-empty, which also makes front() below valid.
  const auto amp = entry.rfind('&');
  if (amp == std::string_view::npos || amp == 0 || amp + 1 == entry.size()) return std::nullopt;
  auto num = ks::ReadInt(entry.substr(amp + 1));
  if (!num) return std::nullopt;
  ChoiceEntry choice{std::string(entry.substr(0, amp)), *num, false};
  if (choice.label.front() == '#') {
    auto darkNum = ks::AddInts(choice.num, 100);
    if (!darkNum) return std::nullopt;
    choice.label.erase(0, 1);
    choice.num = *darkNum;
    choice.dark = true;
  }
  return choice;
}

std::string WithLabel(std::string_view entry, const GString& table) {
  const std::size_t first = plat::utf8FirstSize(entry);
  // Only the first character is looked up and replaced; the rest, including "&" and the line
  // number, is appended unchanged. An entry without a label in the table comes back as it was.
  if (auto label = table.Label(entry.substr(0, first)))
    return *label + std::string(entry.substr(first));
  return std::string(entry);
}

std::string KeptName(std::string_view name, std::string_view what,
                     std::vector<std::string>& errors) {
  std::string kept(name);
  bool replaced = false;
  // Working byte by byte is sound for UTF-8, where "#" and "," never occur inside a longer
  // character. The length stays the same, and a name with several separators adds just one
  // finding.
  for (char& c : kept) {
    if (c == '#' || c == ',') {
      c = ' ';
      replaced = true;
    }
  }
  if (replaced)
    errors.push_back("\"#\" or \",\" in " + std::string(what) +
                     " replaced by a space: " + std::string(name));
  return kept;
}

std::vector<std::string> Split(std::string_view s, char sep) {
  std::vector<std::string> out;
  for (;;) {
    auto at = s.find(sep);
    // Without a separator left, substr takes the whole remainder. The result thus has one piece
    // more than there are separators: "a##b" gives "a", "" and "b", and an empty text gives one
    // empty piece.
    out.emplace_back(s.substr(0, at));
    if (at == std::string_view::npos) return out;
    s.remove_prefix(at + 1);
  }
}

}  // namespace scn
