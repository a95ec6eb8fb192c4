// One stage tick of the game scene: a text chunk, a fast-reveal run of chunks, an opcode, a wait;
// a whole headless frame that plays a tick; and a driver frame that plays none.
#include <benchmark/benchmark.h>

#include "tests/scene/StageWorld.h"

namespace {

/// Refills the queue with 200 rounds of `entries` once it has drained, off the clock.
void KeepQueued(benchmark::State& state, AnimEngine& anim,
                const std::vector<std::string>& entries) {
  if (!anim.Drained()) return;
  state.PauseTiming();
  anim.ClearCmd();
  for (int i = 0; i < 200; ++i)
    for (const auto& e : entries) anim.Add(e);
  state.ResumeTiming();
}

void TickLoop(benchmark::State& state, const std::vector<std::string>& entries, int skipState) {
  StageWorld w;
  w.scn().IsSkipOk = skipState;
  for (auto _ : state) {
    KeepQueued(state, w.anim(), entries);
    w.anim().Update();
  }
}

void BM_TextChunkTick(benchmark::State& state) { TickLoop(state, {"あ"}, 0); }
void BM_FastRevealTick(benchmark::State& state) { TickLoop(state, {"あ", "い", "う"}, 2); }
void BM_OpcodeTick(benchmark::State& state) { TickLoop(state, {"$17 1", "$17 0"}, 0); }
void BM_WaitTick(benchmark::State& state) { TickLoop(state, {"#0"}, 0); }

void BM_GameSceneFrameWithTick(benchmark::State& state) {
  StageWorld w;
  for (auto _ : state) {
    KeepQueued(state, w.anim(), {"あ"});
    w.Frame();
  }
}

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
BENCHMARK(BM_GameSceneFrameWithTick);
BENCHMARK(BM_DriverFrameWithoutTick);

}  // namespace
