// Peak resident memory of a download by the length of the server list: N small bundles, each
// fetched from a local server, from the list request until every bundle has arrived. Each run
// is a child process of its own, so that its peak is its own; the figure is the child's peak
// resident set in MB (the benchmark process's own pages included, the same for every N).
// Small replies go out at once rather than waiting for an acknowledgement.
#define CPPHTTPLIB_TCP_NODELAY true

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "bench/DownloadWorld.h"
#include "tools/BundleZip.h"

namespace {

// Downloads the list of `entries` bundles from `base` into `data`; 0 when every one arrived.
int DownloadAll(const std::string& base, const std::string& data, std::size_t entries) {
  DownloadWorld d(base, data);
  const auto pause = std::chrono::microseconds(200);
  if (!d.readList(pause)) return 1;
  PersistAsset& pa = d.manager();
  pa.AssetBundleDownload({});
  // Every bundle has arrived once the count reaches the list; the files then go to the disk.
  while (pa.state == PersistAsset::State::DownLoading &&
         static_cast<std::size_t>(pa.DownloadedCount) < entries)
    d.frame(pause);
  return static_cast<std::size_t>(pa.DownloadedCount) == entries ? 0 : 1;
}

void BM_DownloadPeakMemory(benchmark::State& state) {
  const std::size_t entries = static_cast<std::size_t>(state.range(0));
  std::string error;
  const std::string bundle = *WriteZip({{"x/id.txt", "x"}}, error);
  httplib::Server server;
  server.Get("/mac/mac.txt", [&](const httplib::Request&, httplib::Response& res) {
    std::string list;
    for (std::size_t i = 0; i < entries; ++i)
      list += "k" + std::to_string(i) + "\t1\t" + std::to_string(bundle.size()) + "\n";
    res.set_content(list, "text/plain");
  });
  server.Get(R"(/mac/k\d+\.lumoxweb)", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(bundle, "application/octet-stream");
  });
  // One request per connection: an idle kept-alive connection would hold a server thread.
  server.set_keep_alive_max_count(1);
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";

  double peakMb = 0;
  for (auto _ : state) {
    char tmpl[] = "/tmp/ks-bench-memory-XXXXXX";
    const std::string data = mkdtemp(tmpl);
    const pid_t pid = fork();
    if (pid == 0) _exit(DownloadAll(base, data, entries));
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    std::filesystem::remove_all(data);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the download failed");
    peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
  }
  server.stop();
  serving.join();
  state.counters["peak_rss_MB"] = peakMb;
}
BENCHMARK(BM_DownloadPeakMemory)
    ->Arg(2)
    ->Arg(2000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
