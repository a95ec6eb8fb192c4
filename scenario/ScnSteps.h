#pragma once
// Steps that the interpreter, the dialogue presentation, the face placement and the fast skip
// share: where a message about a line points, halting a run, splitting fields, walking text by
// code point, and the checked forms of the jumps, face lines and flag and parameter tokens.
//
// The checked steps never log: they return nothing (or false) and say why in `why`, so that
// play can halt with the reason while the fast skip simply stops at the line and leaves the
// report to the interpreter, which plays that line next.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ScnEngine;

namespace scn {

/// Lines one run of the interpreter (or one fast skip) may pass before it gives up on a cycle.
constexpr int kLineLimit = 100000;

/// A line of a scenario file as messages name it: the file's source when it came from a story
/// folder ("scn1.txt"), otherwise its resource name; the line counted from 1.
struct Place {
  std::string file;
  int line = 0;
};
/// The place of line index ln of the file being played (index 41 is line 42).
Place Where(const ScnEngine& e, int ln);
/// Logs "NAME:LINE: error: why" (or warning) about line index ln of the file being played.
void Error(const ScnEngine& e, int ln, std::string_view why);
void Warning(const ScnEngine& e, int ln, std::string_view why);
/// What lint and play say of a target beyond the file: `choice "no&24" leads to line index 24
/// (scn1.txt:25), outside the file (23 lines)`, with the target as written in `what`, the file's
/// name in messages and its lines (the empty piece after a final line feed not counted).
std::string LeadsOutside(std::string_view what, int target, std::string_view file,
                         const std::vector<std::string>& lines);
/// Ends a run at line ln: logs an error naming file and line and shows the menu button again, so
/// the player can still load a game or return to the title.
void Halt(ScnEngine& e, int ln, std::string_view why);
/// The same with the place already taken by `Where` (a line of a file no longer current).
void Halt(ScnEngine& e, const Place& where, std::string_view why);

/// The pieces of s between the separators, empty ones included.
std::vector<std::string> Split(std::string_view s, char sep);
/// Field k of a split, or "" when there are fewer fields.
const std::string& FieldAt(const std::vector<std::string>& fields, std::size_t k);
/// Replaces every character of `chars` in s by a space; true when one was found.
bool Blank(std::string& s, std::string_view chars);

/// One code point of UTF-8 text: its value and its length in bytes. An invalid byte is read as
/// U+FFFD one byte long, so text is never split inside a character.
struct CodePoint {
  char32_t value;
  std::size_t size;
};
CodePoint DecodeAt(std::string_view s, std::size_t i);
std::size_t CodePointCount(std::string_view s);

// Hand-written forms of the engine's simplest line patterns, for the per-character and per-line
// paths. On scenario text (valid UTF-8 split at line feeds) each finds exactly what its pattern
// finds with an unanchored search; a test holds them to the patterns.

/// `([^\t]+)\t(.+)`: the first run of non-tabs that a tab and at least one character follow.
bool MatchTab(std::string_view s, std::string_view& head, std::string_view& rest);
/// `^\t(.+)`: the text after a leading tab.
bool MatchNextTab(std::string_view s, std::string_view& rest);
/// `(\S+)\s(.+)`: the first word, when a white space and at least one character follow it.
bool MatchWord(std::string_view s, std::string_view& word, std::string_view& rest);
/// `(\d+)` + sep + `(.+)` for a literal separator: the first digit run that sep and at least one
/// character follow (`regAnp` with "&", `regParam` with " = ").
bool MatchNumber(std::string_view s, std::string_view sep, std::string_view& number,
                 std::string_view& rest);

/// A condition line's target, −1 when the condition does not hold; nothing when malformed.
std::optional<int> CheckedJumpIf(ScnEngine& e, std::string_view prm, std::string& why);
/// A switch line's selected line; nothing when malformed or when the list lacks the entry.
std::optional<int> CheckedJumpSwitch(ScnEngine& e, std::string_view prm, std::string& why);
/// Applies a face line; false when an item is malformed (the items before it stay applied).
bool PlaceFaces(ScnEngine& e, std::string_view prm, bool doEffect, std::string& why);

/// The flag token's argument "index = value": sets the flag; false when malformed.
bool SetFlag(ScnEngine& e, std::string_view arg, std::string& why);
/// The parameter token's argument "index = ±number": changes the parameter; false when
/// malformed. `logChange` writes the diagnostic line of play.
bool ChangeParam(ScnEngine& e, std::string_view arg, bool logChange, std::string& why);

/// A bracket token: its code and its argument (after the first white space), from the text
/// between "[" and "]"; nothing when the code is not a number.
struct Token {
  int code = 0;
  std::string arg;
};
std::optional<Token> ReadToken(std::string_view inner);

/// The text of a dialogue line's arguments: after the speaker field, or after the leading tab of
/// a line without a speaker; nothing when it has neither form.
std::optional<std::string> DialogueText(std::string_view prm);

}  // namespace scn
