#pragma once
// Steps that the interpreter, the dialogue presentation, the face placement, the fast skip and
// the lines' units (StatementUnit.h) share: where a message about a line points, halting a run,
// and the effects of face items and tokens on the save record.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/ScnLine.h"

class ScnEngine;

namespace scn {

/// Lines one run of the interpreter (or one fast skip) may pass before it gives up on a cycle.
/// The fuzz target lowers it, so that a cycle of jumps in random text ends soon.
inline int LineLimit = 100000;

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
/// The lines of a file an editor shows: the empty piece after a final line feed is none of them.
int LineCount(const std::vector<std::string>& lines);
/// What lint and play say of a target beyond the file: `choice "no&24" leads to line index 24
/// (scn1.txt:25), outside the file (23 lines)`, with the target as written in `what`, the file's
/// name in messages and its lines (the empty piece after a final line feed not counted).
std::string LeadsOutside(std::string_view what, int target, std::string_view file,
                         const std::vector<std::string>& lines);
/// Ends a run at line ln: logs an error naming file and line and shows the menu button again, so
/// the player can still load a game or return to the title; records the halt in `e.Halted`.
void Halt(ScnEngine& e, int ln, std::string_view why);
/// The same with the place already taken by `Where` (a line of a file no longer current); the
/// caller records the halt.
void Halt(ScnEngine& e, const Place& where, std::string_view why);
/// Ends the run that resumes a save slot, whose lines belong to no file: logs an error naming
/// the slot (`Save::ExecScn`) as the save page shows it and shows the menu button again.
void HaltResume(ScnEngine& e, std::string_view why);
/// Logs the findings of a line that still plays, each naming file and line.
void LogFindings(const ScnEngine& e, int ln, const std::vector<std::string>& errors);
/// Empties the texts and windows and clears every stage position, as a scene change does.
void ClearStage(ScnEngine& e);

/// Applies a face line's items, up to its malformed item if it has one.
void PlaceFaces(ScnEngine& e, const Faces& faces, bool doEffect);

/// A window directive: [16 n] moves the windows, [14 key] recolours the texts.
void ApplyDirective(ScnEngine& e, const Directive& d);
/// The flag token: sets the flag.
void SetFlag(ScnEngine& e, const Token& token);
/// The parameter token: changes the parameter; false when the sum leaves the integer range.
/// `logChange` writes the diagnostic line of play.
bool ChangeParam(ScnEngine& e, const Token& token, bool logChange, std::string& why);
/// The system flag token.
void SetSysFlag(ScnEngine& e, const Token& token);
/// The stage position of the speech mark token's speaker, or nothing (with the error logged).
std::optional<int> SpeechMarkAt(ScnEngine& e, const Token& token, int ln);

}  // namespace scn
