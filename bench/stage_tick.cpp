// One stage tick of the game scene: a text chunk, a fast-reveal chunk run, an opcode, a wait; and
// one frame of the scene driver that runs no tick.
#include <benchmark/benchmark.h>

#include "tests/stage/StageWorld.h"

namespace {

/// Plays `entries` over and over, one tick per iteration, refilling when drained.
void PlayLoop(benchmark::State& state, const std::vector<std::string>& entries, int skipState) {
  StageWorld w;
  w.scn().IsSkipOk = skipState;
  AnimEngine& anim = w.anim();
  for (auto _ : state) {
    if (anim.Drained()) {
      state.PauseTiming();
      anim.ClearCmd();
      for (int i = 0; i < 200; ++i)
        for (const auto& e : entries) anim.Add(e);
      state.ResumeTiming();
    }
    anim.Update();
  }
}

void BM_TextChunkTick(benchmark::State& state) { PlayLoop(state, {"あ"}, 0); }
void BM_FastRevealTick(benchmark::State& state) { PlayLoop(state, {"あ", "い", "う"}, 2); }
void BM_OpcodeTick(benchmark::State& state) { PlayLoop(state, {"$17 1", "$17 0"}, 0); }
void BM_WaitTick(benchmark::State& state) { PlayLoop(state, {"#0"}, 0); }

/// One driver frame that runs no tick: the accumulator and the tap check only.
void BM_DriverFrameWithoutTick(benchmark::State& state) {
  StageWorld w;
  for (auto _ : state) {
    w.common().deltaTime = 0;
    w.common().update(0.001f);
  }
}

BENCHMARK(BM_TextChunkTick);
BENCHMARK(BM_FastRevealTick);
BENCHMARK(BM_OpcodeTick);
BENCHMARK(BM_WaitTick);
BENCHMARK(BM_DriverFrameWithoutTick);

}  // namespace
