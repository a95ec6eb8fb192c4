// The scenario interpreter on a headless game scene: face and dialogue lines interpreted per
// second, and one fast skip over the read lines of a long file.
#include <benchmark/benchmark.h>

#include "tests/interp/InterpWorld.h"

namespace {

/// A face line and a dialogue line with punctuation, a label and tokens, repeated.
Lines Story(int blocks) {
  Lines lines;
  for (int k = 0; k < blocks; ++k) {
    lines.push_back("3\t1&Asmile.e1.m1\t2&Bcalm\t3&Nhappy[42 3]");
    lines.push_back("4\tA\tLこんにちは、今日は[2 0 = +1]いい天気ですね。[20 room2]本当に！");
  }
  return lines;
}

void BM_InterpretLines(benchmark::State& state) {
  InterpWorld w;
  constexpr int kBlocks = 64;
  w.scn().text = Story(kBlocks);
  int block = 0;
  for (auto _ : state) {
    w.anim().ClearCmd();
    w.sv().Parms[0] = 0;
    w.Run(2 * block);  // the face line, then the dialogue line, where the run stops
    block = (block + 1) % kBlocks;
  }
  const auto lines = static_cast<double>(2 * state.iterations());
  state.counters["per_line"] =
      benchmark::Counter(lines, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(static_cast<int64_t>(lines));
}

/// `count` read lines of dialogue with tokens, faces, backgrounds, jumps and conditions, then a
/// choice where the skip stops.
Lines ReadStory(std::size_t count) {
  Lines lines;
  while (lines.size() < count) {
    const int n = static_cast<int>(lines.size());
    lines.push_back("4\tA\tそう、[1 3 = 1]わかった[2 1 = +1]。");
    lines.push_back("3\t1&Asmile\t2&Bcalm");
    lines.push_back("4\t/\t続き[5 A Acry]です。");
    lines.push_back("2\tbg" + std::to_string(n % 7));
    lines.push_back("7\t1\t3\t= 0\t0");
    lines.push_back("5\t" + std::to_string(n + 6));
    lines.push_back("25\tbgW,1,4,3");
    lines.push_back("4\t\tナレーション[6 B 4]");
  }
  lines.resize(count);
  lines.push_back("6\tyes&0#no&1");
  return lines;
}

// 8,000 lines, as a file may hold (line indices stay below 9,000), and 10,000, whose lines beyond
// the block index are found by searching the whole line-number file.
void BM_Skip(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  InterpWorld w;
  w.scn().text = ReadStory(static_cast<std::size_t>(count));
  // As in a line-number file, the lines listed are those that wait for the player.
  std::vector<int> listed{0};
  for (int k = 1; k < static_cast<int>(w.scn().text.size()); ++k) {
    const char type = w.scn().text[k][0];
    if (type == '4' || type == '6') listed.push_back(k);
  }
  w.MarkAllRead(listed);
  // Every iteration starts from the same record, so the tokens' flags and parameters, the faces
  // and the scroll page do not drift from one iteration to the next.
  const SvUnit start = w.sv();
  for (auto _ : state) {
    w.sv() = start;
    w.anim().Scroll_x = 0;
    w.scn().Skipping();
  }
  // The skip stops at the closing choice and resumes at the line before it.
  if (w.sv().Ln != count - 1) state.SkipWithError("the skip stopped early");
  state.counters["lines"] = count;
}

BENCHMARK(BM_InterpretLines);
BENCHMARK(BM_Skip)->Arg(8000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
