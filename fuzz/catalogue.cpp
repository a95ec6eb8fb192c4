// The bundle catalogue merge: a stored list (before a line "--") and a server list merged into
// it, as a first download, an update and a language change merge them. Every entry keeps a safe
// key, and the stored form of the result reads back as the same catalogue.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "content/BundleList.h"
#include "content/PersistAsset.h"
#include "persist/Records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find("\n--\n");
  const std::string_view stored = input.substr(0, split);
  const std::string_view server =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 4);
  for (PersistAsset::Task task :
       {PersistAsset::Task::FirstDl, PersistAsset::Task::Update, PersistAsset::Task::ChangeLang}) {
    PersistAsset catalogue;  // detached from any world: the merge needs none
    catalogue.Lang = task == PersistAsset::Task::ChangeLang ? "th" : "en";
    catalogue.task = task;
    catalogue.AddBundleInfo(records::SplitLines(stored), false);
    const std::size_t before = catalogue.Bundles.size();
    catalogue.AddBundleInfo(records::SplitLines(server), true, "server");
    if (catalogue.Bundles.size() < before) __builtin_trap();
    for (const auto& [key, info] : catalogue.Bundles)
      if (!IsSafeBundleKey(key)) __builtin_trap();
    catalogue.GetToalSize();
    PersistAsset reread;
    reread.Lang = catalogue.Lang;
    reread.AddBundleInfo(records::SplitLines(catalogue.BundleInfoToString()), false);
    if (reread.BundleInfoToString() != catalogue.BundleInfoToString()) __builtin_trap();
  }
  return 0;
}
