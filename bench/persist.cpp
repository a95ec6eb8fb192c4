// Saving slots into the store file, read-line queries over a long scenario, and the main
// thread's cost of an HTTP download.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "persist/Save.h"
#include "platform/HttpClient.h"
#include "platform/KeyValueStore.h"
#include "scene/GameContext.h"
#include "tests/common/RawHttpServer.h"

namespace {

// 1000 slot saves, each committed, into a WAL store file in a fresh temporary folder.
void BM_ThousandSlotSavesWithCommit(benchmark::State& state) {
  char tmpl[] = "/tmp/ks-bench-XXXXXX";
  std::filesystem::path dir = mkdtemp(tmpl);
  GameContext context;
  context.store = plat::KeyValueStore::openInFolder(dir);
  Save& save = Save::Create(*context.store);
  save.sv.SaveName = "Bench";
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      save.sv.Ln = i;
      save.sv.DataSave(i % Save::UnitLength);
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  context.store.reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ThousandSlotSavesWithCommit)->Unit(benchmark::kMillisecond);

// IsSkip for every line of a scenario file whose 9000 lines all carry a flag.
void BM_IsSkipOver9000Lines(benchmark::State& state) {
  std::string lnum;
  for (int ln = 0; ln < 9000; ++ln) lnum += std::to_string(ln) + "\n";
  lnum += "9999\n";
  GameContext context;
  context.store = plat::KeyValueStore::inMemory();
  Save& save = Save::Create(*context.store);
  save.Skip.assign(3, SkipFlag::FromText(lnum, "bench_lnum"));
  save.ChangeSeason(0);
  for (int ln = 0; ln < 9000; ln += 2) save.IsSkipSet(ln);
  for (auto _ : state) {
    int read = 0;
    for (int ln = 0; ln < 9000; ++ln) read += save.IsSkip(ln);
    benchmark::DoNotOptimize(read);
  }
  state.SetItemsProcessed(state.iterations() * 9000);
}
BENCHMARK(BM_IsSkipOver9000Lines)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// A bare HTTP server on 127.0.0.1 that answers every connection with `size` bytes.
class StreamServer {
 public:
  explicit StreamServer(std::size_t size)
      : raw_([size](const std::string&, const RawHttpServer::Send& send) {
          std::string chunk(64 * 1024, 'k');
          bool ok = send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) +
                         "\r\nConnection: close\r\n\r\n");
          for (std::size_t sent = 0; ok && sent < size; sent += chunk.size())
            ok = send(std::string_view(chunk).substr(0, std::min(chunk.size(), size - sent)));
        }) {}
  std::string url() const { return raw_.url("/big"); }

 private:
  RawHttpServer raw_;
};

struct DiscardSink : plat::DownloadSink {
  std::vector<std::uint8_t> last;
  bool receiveData(const std::uint8_t* data, std::size_t length) override {
    last.assign(data, data + length);  // what a file write would cost at least: one copy
    return true;
  }
};

// The main thread's share of a fast local download: one poll per 16 ms frame.
void BM_PollPerFrameDuringDownload(benchmark::State& state) {
  StreamServer server(std::size_t(1) << 30);
  plat::HttpClient http;
  auto sink = std::make_shared<DiscardSink>();
  auto request = http.get(server.url(), sink);
  std::uint64_t delivered = 0;
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
    auto begin = std::chrono::steady_clock::now();
    std::uint64_t before = request->downloadedBytes();
    http.poll();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    delivered += request->downloadedBytes() - before;
    if (request->isDone()) request = http.get(server.url(), sink);
  }
  request->abort();
  state.counters["bytes_per_frame"] = double(delivered) / double(state.iterations());
}
BENCHMARK(BM_PollPerFrameDuringDownload)
    ->UseManualTime()
    ->Iterations(150)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
