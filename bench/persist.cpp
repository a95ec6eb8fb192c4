// Saving slots into the store file, and read-line queries over a long scenario.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "persist/Save.h"
#include "platform/KeyValueStore.h"

namespace {

// 1000 slot saves, each committed, into a WAL store file in a fresh temporary folder.
void BM_ThousandSlotSavesWithCommit(benchmark::State& state) {
  char tmpl[] = "/tmp/ks-bench-XXXXXX";
  std::filesystem::path dir = mkdtemp(tmpl);
  auto store = plat::KeyValueStore::openInFolder(dir);
  Save& save = Save::Create(*store);
  save.sv.SaveName = "Bench";
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      save.sv.Ln = i;
      save.sv.DataSave(i % Save::UnitLength);
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  store.reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ThousandSlotSavesWithCommit)->Unit(benchmark::kMillisecond);

// IsSkip for every line of a scenario file whose 9000 lines all carry a flag.
void BM_IsSkipOver9000Lines(benchmark::State& state) {
  std::string lnum;
  for (int ln = 0; ln < 9000; ++ln) lnum += std::to_string(ln) + "\n";
  lnum += "9999\n";
  auto store = plat::KeyValueStore::inMemory();
  Save& save = Save::Create(*store);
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
