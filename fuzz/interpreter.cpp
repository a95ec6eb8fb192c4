// Random scenario text through the interpreter on a headless game scene: a run from line 0, the
// stage ticks that continue it, then a fast skip over every line and the run after it. Any text
// gives logged errors, never a crash, an access outside a buffer or a hang. Nothing is drawn, each
// input gets a fixed budget of stage ticks, and the built-in assets are read from memory, so that
// a random picture name costs a map look-up rather than a file system search.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/ContentNumber.h"
#include "platform/Utf8.h"
#include "scenario/ScnFile.h"
#include "scenario/ScnSteps.h"
#include "scenario/TextCodec.h"
#include "stage/BgRecord.h"
#include "tests/interp/InterpWorld.h"

namespace {

constexpr int kTicks = 100;  // per play: 2.3 s of stage ticks
constexpr float kTick = 0.023f;

/// Whether a queued entry loads another scene, its opcode read as the engine reads it ("$23 1",
/// but also "$023 1").
bool LoadsScene(const std::string& entry) {
  if (!entry.starts_with('$')) return false;
  const CommandFields fields(std::string_view(entry).substr(1));
  return !fields.All().empty() && ks::ReadInt(fields.All().front()) == 23;
}

/// Plays queued entries as the stage tick would, leaving out scene changes (the fuzzed scene
/// must stay loaded for the next input), with the tweens and routines the entries start running
/// beside them as in a frame.
void PlayQueue(InterpWorld& w) {
  AnimEngine& anim = w.anim();
  for (int tick = 0; tick < kTicks && !anim.Drained(); ++tick) {
    if (anim.wait <= 0 && LoadsScene(anim.cmd[anim.sIdx])) {
      ++anim.sIdx;
      continue;
    }
    anim.Update();
    w.world.routines().advance(kTick);
    w.world.tweens().advance(kTick);
  }
}

/// Ends what the input left running, so that one input's tweens never slow the next. False when
/// the scene is gone: a scene load the input asked for outside the queue took effect.
bool Settle(InterpWorld& w) {
  for (int step = 0; step < 10 && w.world.routines().running() > 0; ++step)
    w.world.routines().advance(10);
  w.world.tweens().advance(3600);
  // Nobody clicks a choice here: its buttons would stay under the canvas for the rest of the
  // run, and every later input would search a larger scene. A frame without time frees them.
  if (w.common().SelList.empty()) return true;
  const std::string scene = w.world.sceneName();
  w.common().CloseSelectBtn();
  w.Frame(0);
  return w.world.sceneName() == scene;
}

std::unique_ptr<InterpWorld> NewWorld() {
  auto world = std::make_unique<InterpWorld>();
  const std::filesystem::path assets = KS_ASSETS_DIR;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(assets)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    world->resources.putFile(entry.path().lexically_relative(assets).generic_string(),
                             std::string(std::istreambuf_iterator<char>(in), {}));
  }
  world->resources.unmount(KS_ASSETS_DIR);
  return world;
}

/// One scene for the whole run, built again only when an input replaced it. Never destroyed at
/// exit, when singletons it uses may be gone.
std::unique_ptr<InterpWorld>& World() {
  static auto& w = *new std::unique_ptr<InterpWorld>(NewWorld());
  return w;
}

void Reset(InterpWorld& w) {
  w.anim().ClearCmd();
  w.sv().ClearParms();
  w.sv().Bg = BgInfo{};
  w.sv().Season = 0;
  w.anim().Scroll_x = 0;
  w.scn().IsSkipOk = 0;
  w.scn().ClearFace(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InterpWorld& w = *World();
  Reset(w);
  w.scn().text = SplitLines(plat::wellFormedUtf8(std::span<const std::uint8_t>(data, size)));
  // A run that passes every line of the input twice over is in a cycle of jumps; the rounds
  // after that add no new paths, only time (the player allows 100,000 lines).
  scn::LineLimit = 2 * static_cast<int>(w.scn().text.size()) + 64;
  w.Run(0);
  PlayQueue(w);

  std::vector<int> listed;
  for (int k = 0; k < static_cast<int>(w.scn().text.size()); ++k) listed.push_back(k);
  w.MarkAllRead(listed);
  w.anim().ClearCmd();
  w.sv().Ln = 0;
  w.scn().IsSkipOk = 2;
  w.scn().Skipping();
  w.scn().ScnStart();
  PlayQueue(w);
  if (!Settle(w)) {
    World().reset();  // the old scene's objects go before the new scene is built
    World() = NewWorld();
  }
  return 0;
}
