#pragma once
// The scenario engine of the game scene: the lines of the scenario file being played, the line
// patterns every step takes a line apart with and the pauses after punctuation.
//
// The game controller creates one per game scene and calls `Init` right away. `ReadScenario`
// decodes a scenario file synchronously; on a missing or corrupt file it logs an error naming
// the resource and leaves `text`, the read flags and the current save record as they were. The
// interpreter (`ScnStart` and the operations it calls) runs synchronously inside a tap handler, a
// stage tick or the scene's start. Main thread only.

#include <re2/re2.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stage/StagePositions.h"

struct GameObjects;
class AnimEngine;
class SceneHooks;
class Save;

namespace plat {
class Resources;
class World;
}  // namespace plat

/// One scenario line taken apart by `regTab`: the line type and the arguments.
struct ScnLine {
  int type = 0;
  std::string prm;
};

class ScnEngine : public StagePositions {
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

  /// Binds the stage command engine, the scene objects and hooks it was given, and the system
  /// data store.
  void Init(AnimEngine& anim);
  /// Reads the resources through `resources` instead of the driver's world (tools and tests).
  void UseResources(plat::Resources& resources) { Res = &resources; }

  /// Makes scenario part s (0, 1, 2) current at line 0. False, with an error logged, when the
  /// file is missing or corrupt; the save record's part, line and last line seen are then put
  /// back and `text` keeps its lines.
  bool ReadScenario(int s);

  /// Takes a line apart with `regTab`; nothing when it does not match or its type is no integer.
  std::optional<ScnLine> SplitLine(std::string_view line) const;

  // The interpreter.
  void ScnStart();
  void ScnJump(int arg);
  int JumpIf(std::string prm);
  int JumpSwitch(std::string prm);
  // Dialogue presentation.
  void ScnNewLine(std::string arg);
  int TalkIchi(std::string talk);
  void TalkDisp(std::string talk, std::string talkFact, int ichi);
  // Face placement.
  void SetFace(std::string prm, bool doEffect);
  int FaceIchi(std::string f);
  void ClearFace(bool outOnly);
  void ClearFace1(int per);
  // Fast skip over read lines.
  void Skipping();

  SceneHooks* Hooks = nullptr;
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
  /// Set by a live reload of the part on screen: the next file switch neither stores nor reloads
  /// the read-line flags, so that a reload writes nothing to the store.
  bool KeepReadFlags = false;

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

  /// Pause in stage ticks after a punctuation character of dialogue text.
  const std::map<char32_t, int> MWait;

  /// y of the e and m layers by character key; keys without an entry use 0.
  const std::map<std::string, int, std::less<>> EmY;
};
