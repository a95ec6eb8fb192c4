#pragma once
// What each line type and each bracket token does, in play, in the fast skip and in lint, side by
// side: `Play`, `Skip` and `Lint` overloaded for every alternative of `scn::Statement` (one file
// per group of line types, scenario/Statement*.cpp), and `TokenFor(code)` for the bracket tokens
// (StatementToken.cpp). The interpreter, the skip and lint read a line once (`ScnLine`), visit its
// statement and call its unit: they hold the loop, the units the lines' effects. A new line type
// is a new alternative of the reader and its three functions (the visitors do not compile without
// them); a new token is one more row of the token table.
//
// Play queues a line's stage commands (`ScnLine::commands`); the skip passes the same commands
// through the stage in record-only mode (`AnimEngine::RecordOnly`), so that play and the skip
// cannot disagree on what a line leaves behind; lint checks them as the stage reads them.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "persist/SvUnit.h"
#include "scenario/ScnLine.h"
#include "stage/AnimEngine.h"

class GString;
class ScnEngine;
struct GameObjects;

namespace scn {

/// How a played line leaves the run.
enum class Next { Continue, Stop };

/// What the interpreter offers the line it plays (ScnInterpreter.cpp).
class PlayRun {
 public:
  explicit PlayRun(ScnEngine& e);

  /// Logs the line's error and ends the run there.
  Next Malformed(const std::string& why);
  /// A background or sky picture the line names; a missing one is the line's error, though the
  /// line still plays (the stage shows no picture).
  void Picture(const std::string& name, const char* what);
  /// Queues the line's stage commands.
  void Queue();
  /// Queues the continuation at the next line, which the queue plays once the line's commands
  /// have played; the run stops.
  Next Continuation();
  /// Goes on at `target`; a negative one goes on with the next line, one beyond the file is an
  /// error of this line.
  Next JumpTo(int target);

  ScnEngine& e;
  SvUnit& sv;
  AnimEngine& anim;
  GameObjects& game;
  int ln = 0;  ///< The line being played; `sv.Ln` is already the next.
  const std::vector<std::string>* commands = nullptr;  ///< Its stage commands.
};

/// What the fast skip offers the line it passes (ScnSkip.cpp). A unit returns the line to go on
/// with, or nothing to stop at the line.
class SkipRun {
 public:
  explicit SkipRun(ScnEngine& e);

  /// What the line's stage commands leave, as the stage leaves it.
  void Replay();
  void Replay(const std::string& command);
  /// Keeps the parameters as they are before a dialogue line's tokens: the interpreter applies
  /// them again when it resumes at that line.
  void Remember();
  /// Keeps a dialogue line passed as its window would have shown it, for the scene's backlog.
  void Shown(const Dialogue& line);

  ScnEngine& e;
  SvUnit& sv;
  AnimEngine& anim;
  int ln = 0;                                          ///< The line being passed.
  const std::vector<std::string>* commands = nullptr;  ///< Its stage commands.

 protected:
  /// The place of the line being passed in messages; the skip stays in one file.
  AnimEngine::Origin at_;
  /// The parameters before a dialogue line's tokens, for the last few dialogue lines passed.
  struct Before {
    int ln = -1;
    int order = 0;
    std::array<int, SvUnit::ParmCount> parms{};
  };
  // Resuming steps back at most three lines (a choice's question, two continuations).
  std::array<Before, 4> recent_{};
  int passed_ = 0;
  /// A dialogue line passed; its text is read when the scene is handed the newest lines.
  struct Passed {
    int ln = 0;
    bool continues = false;
  };
  std::vector<Passed> shown_;
};

/// Where a run may go from a line, for lint's reachability and cycles.
struct Flow {
  std::vector<int> next;
  std::vector<std::pair<int, int>> otherFile;  ///< (part, line)
  bool continues = false;  ///< The run goes on without stopping (face, jump, condition, switch).
};

/// A scenario file as lint sees it.
struct LintPart {
  std::string file;
  const std::vector<std::string>* lines = nullptr;
  bool unreadable = false;  ///< Nothing can be checked against its lines.
};

/// What lint offers the line it checks (tools/LintScenario.cpp): findings about the line, and
/// what the story around it holds.
class LintRun {
 public:
  virtual ~LintRun() = default;

  virtual void Error(std::string message) = 0;
  virtual void Warning(std::string message) = 0;
  /// A line index of this file, or nothing with the error reported; with `jump` a negative one
  /// goes on with the next line. `written` is the target as the line writes it.
  virtual std::optional<int> Target(int t, const char* what, bool jump,
                                    std::string_view written) = 0;
  /// Reports a picture the loader does not find.
  virtual void Picture(const std::string& name, const char* what) = 0;
  /// Reports a sound ("lumoxSnd/NAME") the loader does not find.
  virtual void Sound(const std::string& name) = 0;
  /// Warns of a character key the label table has no entry for.
  virtual void Character(const std::string& key, const char* what) = 0;
  /// Whether some face line of the story places the character a token names.
  virtual bool Placed(const std::string& who) const = 0;
  /// The label table, when the story has one.
  virtual const GString* Table() const = 0;
  /// The scenario file of part `part`, or nothing when the story has none.
  virtual std::optional<LintPart> Part(int part) const = 0;

  /// The line's malformed part, with its column.
  void Bad(const Malformed& bad);
  /// A stage command written without its "$", as the stage tick reads it: the backdrop commands
  /// with the background record's reader and the pictures they load, the sound command and its
  /// sound, a continuation's line.
  void StageCommand(std::string_view command, Flow& flow);

  int next = 0;  ///< The index of the following line.
};

// Each line type's unit: `Play` does what the line says and tells the run how to go on; `Skip`
// leaves what the line leaves and returns the line to go on with, or nothing to stop at it; `Lint`
// checks the line and adds where a run may go from it to `flow`.

// A malformed line: the interpreter halts before it, the skip stops at it, lint reports it.
inline Next Play(PlayRun&, const Malformed&) { return Next::Stop; }
inline std::optional<int> Skip(SkipRun&, const Malformed&) { return std::nullopt; }
inline void Lint(LintRun&, const Malformed&, Flow&) {}

// StatementSceneChange.cpp: the lines that change the scene behind the curtain or in a pan and
// queue their own continuation.
Next Play(PlayRun& run, const TitleCard& line);
std::optional<int> Skip(SkipRun& run, const TitleCard& line);
void Lint(LintRun& run, const TitleCard& line, Flow& flow);
Next Play(PlayRun& run, const Background& line);
std::optional<int> Skip(SkipRun& run, const Background& line);
void Lint(LintRun& run, const Background& line, Flow& flow);
Next Play(PlayRun& run, const Sky& line);
std::optional<int> Skip(SkipRun& run, const Sky& line);
void Lint(LintRun& run, const Sky& line, Flow& flow);
Next Play(PlayRun& run, const Scroll& line);
std::optional<int> Skip(SkipRun& run, const Scroll& line);
void Lint(LintRun& run, const Scroll& line, Flow& flow);

// StatementFace.cpp
Next Play(PlayRun& run, const Faces& line);
std::optional<int> Skip(SkipRun& run, const Faces& line);
void Lint(LintRun& run, const Faces& line, Flow& flow);

// StatementDialogue.cpp
Next Play(PlayRun& run, const Dialogue& line);
std::optional<int> Skip(SkipRun& run, const Dialogue& line);
void Lint(LintRun& run, const Dialogue& line, Flow& flow);

// StatementJump.cpp: the lines that choose the next line.
Next Play(PlayRun& run, const Jump& line);
std::optional<int> Skip(SkipRun& run, const Jump& line);
void Lint(LintRun& run, const Jump& line, Flow& flow);
Next Play(PlayRun& run, const Condition& line);
std::optional<int> Skip(SkipRun& run, const Condition& line);
void Lint(LintRun& run, const Condition& line, Flow& flow);
Next Play(PlayRun& run, const Switch& line);
std::optional<int> Skip(SkipRun& run, const Switch& line);
void Lint(LintRun& run, const Switch& line, Flow& flow);

// StatementChoice.cpp
Next Play(PlayRun& run, const Choice& line);
std::optional<int> Skip(SkipRun& run, const Choice& line);
void Lint(LintRun& run, const Choice& line, Flow& flow);

// StatementPart.cpp: the lines that end the part or switch to another.
Next Play(PlayRun& run, const PartEnd& line);
std::optional<int> Skip(SkipRun& run, const PartEnd& line);
void Lint(LintRun& run, const PartEnd& line, Flow& flow);
Next Play(PlayRun& run, const FileSwitch& line);
std::optional<int> Skip(SkipRun& run, const FileSwitch& line);
void Lint(LintRun& run, const FileSwitch& line, Flow& flow);

/// What the dialogue presentation offers a token it plays (ScnDialogue.cpp).
struct TokenPlay {
  ScnEngine& e;
  AnimEngine& anim;
  int ln = 0;
  std::string why;  ///< Why the token failed the line.
};

/// How the skip goes on after a token.
enum class TokenSkip { Next, Stop };

/// Play, skip and lint of one bracket token code.
struct TokenUnit {
  /// False when the token fails the line (`why` says how).
  bool (*play)(TokenPlay& run, const Token& token);
  /// Nothing when the token fails the line.
  std::optional<TokenSkip> (*skip)(SkipRun& run, const Token& token);
  void (*lint)(LintRun& run, const Token& token, Flow& flow);
};
/// The unit of a token code; a code without a row of its own is a stage command.
const TokenUnit& TokenFor(int code);

}  // namespace scn
