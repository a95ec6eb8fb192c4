#pragma once
// The scenario engine of the game scene: the lines of the scenario file being played, the skip
// state, the line patterns every step takes a line apart with and the pauses after punctuation.
//
// The game controller creates one per game scene and calls `Init` right away; `Init` registers
// the engine as the stage's scenario port, through which the stage and the menu reach it. The
// engine starts a new part or resumes a slot (`StartPlay`), and owns the rules of the next-line
// and skip buttons: the controller passes it taps and button presses, and never writes its
// fields. `ReadScenario` decodes a scenario file synchronously; on a missing or corrupt file it
// logs an error naming the resource and leaves `text`, the read flags and the current save
// record as they were. The interpreter (`ScnStart` and the operations it calls) runs
// synchronously inside a tap handler, a stage tick or the scene's start. Main thread only.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "persist/SvUnit.h"
#include "scenario/ScnLine.h"
#include "stage/ScenarioPort.h"
#include "stage/StagePositions.h"

struct GameObjects;
class AnimEngine;
class DriverPort;
class Save;

namespace plat {
class Resources;
class World;
}  // namespace plat

class ScnEngine final : public StagePositions, public ScenarioPort {
 public:
  /// Token codes of the bracket tokens inside dialogue text.
  enum class EfCmd {
    Flag = 1,
    Param = 2,
    H = 3,
    Wait = 4,
    Look = 5,
    Direct = 6,
    M = 7,
    GOD = 9,
    Kp = 10,
    Hr = 11,
    T = 12,
    N = 13,
    SysF = 15
  };

  ScnEngine();
  ScnEngine(const ScnEngine&) = delete;
  ScnEngine& operator=(const ScnEngine&) = delete;
  /// Leaves the stage's scenario port empty again.
  ~ScnEngine();

  /// Binds the stage command engine, the scene objects and the driver it was given, and the
  /// system data store, and fills the stage's scenario port with this engine.
  void Init(AnimEngine& anim, ::Save& save);
  /// Reads the resources through `resources` instead of the driver's world (tools and tests).
  void UseResources(plat::Resources& resources) { Res = &resources; }

  /// Makes scenario part s (0, 1, 2) current at line 0. False, with an error logged, when the
  /// file is missing or corrupt; the save record's part, line and last line seen are then put
  /// back and `text` keeps its lines.
  bool ReadScenario(int s);
  /// The lines of scenario file `fileNumber` (1 to 3) as play reads them; nothing, with the error
  /// logged naming the file, when it is missing or corrupt.
  std::optional<std::vector<std::string>> FileLines(int fileNumber);

  // Live reload (ScnReload.cpp).
  /// Whether a reload can be taken now: the game waits for a tap, or, halted at a line, what the
  /// halt left playing has played.
  bool ReloadReady() const;
  /// A live reload after the scenario file of the part on screen changed. The game goes on at
  /// the same line index (the last line that waits for a tap when the file got shorter) with the
  /// stage as it stands: only that line is played again, after the face lines that led into it
  /// (placed again without their entrances) and with the parameters from before its tokens, so
  /// its text is revealed anew and an edit of its stage commands shows. Nothing is played again
  /// when neither changed. A game halted at a line goes on from that line, in its part. False
  /// when not `ReloadReady`, and the caller asks again later. When the file does not decode or
  /// the line is malformed now, logs it with file and line and the game stays. Writes nothing to
  /// the store and marks no line read.
  bool Reload();
  /// Notes in `Began` where a run of the interpreter begins.
  void NoteRunStart();

  /// Line ln of `text` read into its statement (ln within `text`). Each line is read once and
  /// kept until `text` changes there, so a jump back or a second skip reads nothing again.
  const scn::ScnLine& Statement(int ln);

  /// Whether the loader finds picture `name` (true without resources), remembered until the
  /// resources change: the lines a skip passes name the same pictures again and again.
  bool HasPicture(const std::string& name);

  // Play from the game controller (ScnSession.cpp).
  /// Starts what `Save.ExecScn` names: a new part (−1, −2, −3) or a resumed slot (0 to 9). A part
  /// that does not read halts play where it starts, with the menu button shown.
  void StartPlay();
  /// The lines that resume a save record: its background, its faces, then the continuation.
  static std::vector<std::string> ResumeScenario(const SvUnit& sv);
  /// Puts the lines that resume `sv` in place of `text`, as an unread line.
  void ResumeFrom(const SvUnit& sv);
  /// A tap or the next-line button: the next line when the next-line button shows, else fast
  /// reveal of a line read before (an unread line cannot be hurried).
  void Tap();
  /// The skip button: fast-forwards over read lines when the line on screen was read.
  void SkipRead();

  // The scenario port: what the stage and the menu ask of the engine.
  void ContinueAt(int ln) override;
  bool FastReveal() const override { return IsSkipOk == 2; }
  /// Shows or hides the next-line button (and the menu button with it, unless skipping is off);
  /// either way fast reveal ends.
  void DispNxtBtn(bool show) override;
  void DispSkip(bool show) override;
  SvUnit::SavePoint CurrentSavePoint() override;
  /// Leaves for the title scene behind a closing curtain; `arg` is not used.
  void ToTop(int arg) override;

  // The interpreter.
  void ScnStart();
  void ScnJump(int arg);
  /// A condition line's target, −1 when the condition does not hold (a kind other than 1 and 2
  /// logs its warning and never holds).
  int JumpIf(const scn::Condition& c);
  /// A switch line's selected line; nothing, with the reason in `why`, when the list lacks the
  /// entry or it is not a line number.
  std::optional<int> JumpSwitch(const scn::Switch& s, std::string& why);
  // Dialogue presentation.
  void ScnNewLine(std::string arg);
  /// Queues a dialogue text read from line ln; halts at its malformed token.
  void Present(const scn::Dialogue& d, int ln);
  int TalkIchi(const std::string& talk) override;
  void TalkDisp(const std::string& talk, const std::string& talkFact, int ichi) override;
  // Face placement.
  void SetFace(const std::string& prm, bool doEffect) override;
  int FaceIchi(std::string f);
  void ClearFace(bool outOnly);
  void ClearFace1(int per);
  // Fast skip over read lines.
  void Skipping();

  DriverPort* Driver = nullptr;
  plat::World* World = nullptr;
  GameObjects* GameMain = nullptr;
  AnimEngine* Anim = nullptr;
  ::Save* Save = nullptr;
  plat::Resources* Res = nullptr;

  /// The lines of the current scenario file, index 0 first.
  std::vector<std::string> text;
  /// −1 no skip and no menu for this line, 0 unread, 1 read, 2 fast reveal.
  int IsSkipOk = 0;
  /// The speaker whose name the name box showed last.
  std::string LastTalk;
  /// The parameters as they were when dialogue line `LineParmsLn` started, before its tokens:
  /// replaying that line (a resumed save, the skip stepping back to it) applies them again.
  std::array<int, 20> LineParms{};
  int LineParmsLn = -1;
  /// `text` holds the synthetic scenario of a resumed save: its lines are no lines of a part,
  /// so reading them marks nothing read. Reading a scenario file ends it.
  bool Resuming = false;
  /// Where the last run halted: the part and the line index of the line it stopped at, so that
  /// a live reload can go on from there once the file is fixed. Empty while play goes on, and
  /// after a halt inside the lines that resume a save, which belong to no file.
  struct HaltPoint {
    int season = 0;
    int ln = 0;
  };
  std::optional<HaltPoint> Halted;
  /// Set while a live reload plays: a file switch neither stores nor reloads the read-line
  /// flags, so that a reload writes nothing to the store.
  bool KeepReadFlags = false;
  /// The dialogue text that line `LineParmsLn`'s reveal goes on from ("" but for a line that
  /// goes on below the one before), for a reload that reveals the line again.
  std::string LineBase;
  /// Where the last run began (−1 in the lines that resume a save) and the faces it found there:
  /// a reload places the face lines from there to the line on screen again.
  struct RunStart {
    int season = -1;
    int ln = -1;
    std::vector<std::string> face, flook;
  };
  RunStart Began;

  // The line patterns (`regTab` … `regJmpIf`) live with the line reader, scn::LinePatterns().

  /// Pause in stage ticks after a punctuation character of dialogue text.
  const std::map<char32_t, int> MWait;

  /// The statements read from `text`, each with the line it was read from.
  struct ReadStatement {
    bool read = false;
    std::string source;
    scn::ScnLine line;
  };
  std::vector<ReadStatement> statements_;

  /// The pictures `HasPicture` looked up, for the resources' generation they were found in.
  std::unordered_map<std::string, bool> pictures_;
  std::uint64_t picturesGeneration_ = 0;

  /// y of the e and m layers by character key; keys without an entry use 0.
  const std::map<std::string, int, std::less<>> EmY;
};
