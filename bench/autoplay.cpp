// Proofreading a story: the player binary plays a story folder headless with autoplay, from the
// first line to the part end. "lines" counts dialogue lines a second of wall time, start-up and
// packing included. The drawing run adds a screenshot at exit, so it rasterises every frame as a
// windowless run that writes pictures does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

/// `lines` short dialogue lines between two speakers on a background, split over two files.
fs::path WriteStory(int lines) {
  const fs::path dir = fs::temp_directory_path() / ("ks_bench_story_" + std::to_string(::getpid()) +
                                                    "_" + std::to_string(lines));
  fs::create_directories(dir);
  const int first = (lines + 1) / 2;
  const auto write = [&](int fileNumber, int from, int to, const std::string& end) {
    std::ofstream out(dir / ("scn" + std::to_string(fileNumber) + ".txt"), std::ios::binary);
    if (fileNumber == 1) out << "1\t1,校正,room1\n";
    out << "3\t1&Asmile\t2&Bcalm\n";
    for (int k = from; k < to; ++k)
      out << "4\t"
          << "AB"[k % 2] << "\t" << k << "行目です。\n";
    out << end;
  };
  write(1, 0, first, "10\t1\t0\n");
  write(2, first, lines, "9\t4\n");
  return dir;
}

void BM_AutoplayLines(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const bool drawing = state.range(1) != 0;
  const fs::path story = WriteStory(lines);
  const std::string command =
      std::string(KS_BIN_DIR) + "/kamishibai --story " + story.string() +
      " --headless --dt 0.0167 --until-idle --frames 10000000" +
      " --scene Game --exec-scn -1 --autoplay --data-dir " + (story / "data").string() +
      (drawing ? " --screenshot " + (story / "end.png").string() : "") + " >/dev/null 2>&1";
  for (auto _ : state) {
    fs::remove_all(story / "data");
    if (std::system(command.c_str()) != 0) state.SkipWithError("the player failed");
  }
  state.counters["lines"] = benchmark::Counter(static_cast<double>(lines) * state.iterations(),
                                               benchmark::Counter::kIsRate);
  fs::remove_all(story);
}
// {lines, drawing}: the proofreading run of 10,000 lines, and the drawing run it replaces.
BENCHMARK(BM_AutoplayLines)
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
