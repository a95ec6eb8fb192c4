// Random scenario text through the interpreter on a headless game scene: a run from line 0, the
// stage ticks that continue it, then a fast skip over every line and the run after it. Any text
// gives logged errors, never a crash, an access outside a buffer or a hang.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/Utf8.h"
#include "scenario/ScnFile.h"
#include "scenario/TextCodec.h"
#include "tests/interp/InterpWorld.h"

namespace {

constexpr int kTicks = 400;

/// Plays queued entries as the stage tick would, leaving out scene changes (the fuzzed scene
/// must stay loaded for the next input).
void PlayQueue(InterpWorld& w) {
  AnimEngine& anim = w.anim();
  for (int tick = 0; tick < kTicks && !anim.Drained(); ++tick) {
    if (anim.wait <= 0 && anim.cmd[anim.sIdx].starts_with("$23")) {
      ++anim.sIdx;
      continue;
    }
    anim.Update();
  }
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
  static InterpWorld& w = *new InterpWorld();  // one scene for the whole run
  Reset(w);
  w.scn().text = SplitLines(plat::wellFormedUtf8(std::span<const std::uint8_t>(data, size)));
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
  return 0;
}
