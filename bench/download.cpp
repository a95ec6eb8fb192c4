// A whole download of three 50 MB bundles from a local server, frame by frame at 60 frames a
// second as the player runs it, for poll budgets of 256, 512 and 1024 KiB a frame: the throughput,
// and what the frames cost the main thread while bytes flow (longest and 99th percentile) and in
// the frame that puts the bundles in place.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "bench/DownloadWorld.h"
#include "tools/BundleZip.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kBundleBytes = 50u << 20;
// One frame at 60 a second, in whole microseconds.
constexpr auto kFrame = std::chrono::microseconds(16667);

void BM_Download(benchmark::State& state) {
  // Three bundles of 50 MB, each one stored entry.
  std::vector<std::string> bundles;
  std::string list, error;
  for (int i = 0; i < 3; ++i) {
    std::string bytes(kBundleBytes, static_cast<char>('a' + i));
    bundles.push_back(*WriteZip({{"big" + std::to_string(i) + ".bin", std::move(bytes)}}, error));
    list += "b" + std::to_string(i) + "\t1\t" + std::to_string(bundles.back().size()) + "\n";
  }
  httplib::Server server;
  server.Get("/mac/mac.txt", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(list, "text/plain");
  });
  server.Get(R"(/mac/b(\d)\.lumoxweb)", [&](const httplib::Request& req, httplib::Response& res) {
    const std::string& body = bundles[std::stoi(req.matches[1])];
    res.set_content_provider(
        body.size(), "application/octet-stream",
        [&body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          return sink.write(body.data() + offset, std::min<std::size_t>(length, 256 * 1024));
        });
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });

  std::vector<double> flowing;  // milliseconds of each frame while bytes flow
  double commitMs = 0, seconds = 0;
  for (auto _ : state) {
    char tmpl[] = "/tmp/ks-bench-download-XXXXXX";
    const std::string data = mkdtemp(tmpl);
    {
      DownloadWorld d("http://127.0.0.1:" + std::to_string(port) + "/", data);
      d.http.setPollBudget(static_cast<std::size_t>(state.range(0)) << 10);
      PersistAsset& pa = d.manager();
      d.readList(kFrame);
      const auto started = Clock::now();
      pa.AssetBundleDownload({});
      while (pa.state == PersistAsset::State::DownLoading) {
        const auto begin = Clock::now();
        d.world.runFrame(1.0f / 60, d.input);
        const auto end = Clock::now();
        const double ms = std::chrono::duration<double, std::milli>(end - begin).count();
        if (pa.state == PersistAsset::State::Success) commitMs = ms;
        else flowing.push_back(ms);
        std::this_thread::sleep_until(begin + kFrame);
      }
      seconds += std::chrono::duration<double>(Clock::now() - started).count();
      if (pa.state != PersistAsset::State::Success) state.SkipWithError("the download failed");
    }
    std::filesystem::remove_all(data);
  }
  server.stop();
  serving.join();
  std::sort(flowing.begin(), flowing.end());
  if (flowing.empty()) return;
  state.counters["MB_per_s"] = 3.0 * kBundleBytes / 1e6 * double(state.iterations()) / seconds;
  state.counters["frame_max_ms"] = flowing.back();
  state.counters["frame_p99_ms"] = flowing[flowing.size() * 99 / 100];
  state.counters["commit_frame_ms"] = commitMs;
  state.counters["frames"] = double(flowing.size()) / double(state.iterations());
}
BENCHMARK(BM_Download)
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Iterations(2)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
