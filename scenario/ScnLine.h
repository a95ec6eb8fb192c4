#pragma once
// The one reader of a scenario line: from a line's text to a typed statement, or to the reason
// it is malformed and the column where reading failed. Play, the fast skip and lint all read
// lines here and nowhere else, so that what lint accepts is what the player plays.
//
// The reader is pure: it knows nothing of the save record, the stage or the label table. What
// depends on them (a condition's outcome, a speaker's position, a choice label) is decided by
// whoever acts on the statement. Fields that a save record keeps ("#" and "," separate its
// fields) have "#" and "," replaced by spaces; each replacement is a finding in `errors`, which
// play and the skip log and lint reports, while the line still plays.

#include <re2/re2.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class GString;

namespace scn {

/// Why a line or a part of it cannot be played; `column` counts bytes from 1.
struct Malformed {
  std::string reason;
  int column = 1;
};

/// A bracket token of dialogue text: "[" code, or code, one white space and argument, "]".
struct Token {
  int code = 0;
  std::string inner;    ///< Everything between the brackets (the stage command of other codes).
  std::string arg;      ///< After the first white space; "" for a code alone.
  std::size_t at = 0;   ///< Offset of "[" in the dialogue text.
  std::size_t end = 0;  ///< Offset just past "]".
  // Read by code: 1 index and value; 2 and 3 index, sign and number; 15 index; 4 ticks; 5, 6
  // and 7 who and the rest.
  int index = 0;
  int value = 0;
  int sign = 1;
  float ticks = 0;
  std::string who, what;
};

/// A window directive at the very start of a dialogue text: [16 n] or [14 key].
struct Directive {
  int code = 0;
  int place = 0;    ///< Code 16.
  std::string key;  ///< Code 14.
};

// The line types.

struct TitleCard {
  int number = 0;
  std::string title;
  std::string bg;
};

struct Background {
  std::string bg;                    ///< "_" keeps the current background.
  std::optional<std::string> extra;  ///< A stage command without its "$".
};

/// One face item of a face line.
struct FaceItem {
  int p = 0;                 ///< The stage position it addresses.
  bool placeholder = false;  ///< "p&o": the placeholder leaves where it stood first.
  bool single = false;       ///< One character: "_" clears, any other is recorded.
  std::string body;          ///< The single character, or the face code.
  std::string key, look;     ///< Character key and expression (key alone for a short code).
  int effect = 0, motion = 0;
};

struct Faces {
  std::vector<FaceItem> items;
  /// The first malformed item: the items before it are applied, the line then fails.
  std::optional<Malformed> bad;
};

struct Dialogue {
  enum class Kind { Speaker, Continuation, Narration };
  Kind kind = Kind::Narration;
  std::string speaker;  ///< The speaker field as written.
  /// For a speaker: the name shown ("" for "_"), the key that finds the position, the key of the
  /// colours ("Mika[B]": Mika, B, B; "Mika[o]": Mika, o, Mika).
  std::string name, positionKey, colorKey;
  std::optional<Directive> directive;
  std::string text;  ///< Without the directive.
  /// The arguments have neither a speaker field and text nor a leading tab and text ("A\t"):
  /// the line shows an empty text without a name box.
  bool noText = false;
  std::vector<Token> tokens;
  /// The first malformed token (or directive): the text before `badAt` plays, then the line
  /// fails.
  std::optional<Malformed> bad;
  std::size_t badAt = 0;
};

struct Jump {
  int target = 0;
};

struct Choice {
  std::vector<std::string> entries;  ///< As written, before labels replace first characters.
};

struct Condition {
  std::string prm;  ///< The arguments as written, for the warning of an unknown kind.
  int kind = 0;
  std::string indexText;
  int index = 0;  ///< 0 to 19 for kinds 1 and 2.
  std::string op;
  int value = 0;
  int target = 0;
};

struct Switch {
  int kind = 0;
  std::vector<std::string> entries;
};

struct PartEnd {
  int n = 0;  ///< 1 to 4.
};

struct FileSwitch {
  int part = 0;  ///< 0 to 2.
  int line = 0;
};

struct Sky {
  std::string name;
  int n = 0;
  std::string height, layout;  ///< Kind 0's third and fourth fields, as written.
};

struct Scroll {
  std::string bg;  ///< "." keeps the current wide background.
  int page = 0;
  int move = 0;
  std::string width;  ///< Screens wide, for a new background.
};

using Statement = std::variant<Malformed, TitleCard, Background, Faces, Dialogue, Jump, Choice,
                               Condition, Switch, PartEnd, FileSwitch, Sky, Scroll>;

/// A line read: its type (0 when it has none) and its statement.
struct ScnLine {
  bool typed = false;  ///< It has a line type, a tab and arguments.
  int type = 0;
  Statement statement;
  /// Findings that do not stop the line (a separator replaced in a kept name).
  std::vector<std::string> errors;
  /// The stage commands a title card, background, sky or scroll line queues, in order (the
  /// continuation "$0 next" not included).
  std::vector<std::string> commands;
};

/// Reads one scenario line.
ScnLine ReadLine(std::string_view line);

/// The window directive, text and tokens of a dialogue text (the text of a dialogue line after
/// its speaker field); a malformed directive or token is in `bad`.
Dialogue ReadDialogueText(std::string_view text, std::vector<std::string>& errors);

/// The items of a face line's arguments (also what a resumed game and the skip place).
Faces ReadFaces(std::string_view prm, std::vector<std::string>& errors);

/// The layers of an expression at positions 1, 2, 4 and 5: base name, e and m pictures
/// ("smile.e2.m3"); nothing when the expression has no layers.
struct Layers {
  std::string base, e, m;
};
std::optional<Layers> ReadLayers(std::string_view look);

/// A bracket token from the text between "[" and "]".
std::variant<Token, Malformed> ReadToken(std::string_view inner, std::vector<std::string>& errors);

/// A choice entry after its label: label, "&" and a line index; a label beginning with "#" is a
/// dark button whose line lies 100 further.
struct ChoiceEntry {
  std::string label;
  int num = 0;
  bool dark = false;
};
std::optional<ChoiceEntry> ReadChoice(std::string_view entry);
/// A choice entry with its first character replaced by the label the table has for it.
std::string WithLabel(std::string_view entry, const GString& table);

/// A name that a save record keeps in a field of its own, with "#" and "," replaced by spaces; a
/// replacement adds a finding naming `what`.
std::string KeptName(std::string_view name, std::string_view what,
                     std::vector<std::string>& errors);

/// The pieces of s between the separators, empty ones included.
std::vector<std::string> Split(std::string_view s, char sep);

/// The line patterns the reader follows. The simplest run per character or per line and have
/// hand-written forms below, which a test holds to their patterns.
struct Patterns {
  const RE2 regTab{"([^\t]+)\t(.+)"};
  const RE2 regSpc{R"((\S+)\s(.+))"};
  const RE2 regNextTab{"^\t(.+)"};
  const RE2 regAnp{R"((\d+)&(.+))"};
  const RE2 regFace{"(.)(.+)"};
  const RE2 regFaceEm{R"(([^\.]+)\.([^\.]+)\.(.+))"};
  const RE2 regEn{R"((.*)\[(.+)\])"};
  const RE2 regEn0{R"(^\[(\S+) ([^\]]+)\](.+))"};
  const RE2 regParam{R"((\d+) = (.+))"};
  const RE2 regJmpIf{"([^\t]+)\t([^\t]+)\t(\\S+)\\s+(\\d+)\t(\\d+)"};
};
const Patterns& LinePatterns();

/// `regTab`: the first run of non-tabs that a tab and at least one character follow.
bool MatchTab(std::string_view s, std::string_view& head, std::string_view& rest);
/// `regNextTab`: the text after a leading tab.
bool MatchNextTab(std::string_view s, std::string_view& rest);
/// `regSpc`: the first word, when a white space and at least one character follow it.
bool MatchWord(std::string_view s, std::string_view& word, std::string_view& rest);
/// `regAnp` with "&", `regParam` with " = ": the first digit run that sep and at least one
/// character follow.
bool MatchNumber(std::string_view s, std::string_view sep, std::string_view& number,
                 std::string_view& rest);

}  // namespace scn
