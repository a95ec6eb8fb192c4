// Server and stored bundle lists: parsed line by line and merged into a catalogue; the stored
// record of the language variants in place.
#include "content/BundleList.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "content/PersistAsset.h"
#include "persist/Records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  PersistAsset catalogue;  // detached from any world: the merge needs none
  catalogue.Lang = "en";
  auto lines = records::SplitLines(input);
  catalogue.AddBundleInfo(lines, true);
  for (auto line : lines) {
    BundleLine parsed = ParseBundleLine(line, "en");
    if (parsed.kind == BundleLine::Entry && !IsSafeBundleKey(parsed.key)) __builtin_trap();
  }
  // The stored list of a catalogue reads back as the same catalogue.
  PersistAsset reread;
  reread.AddBundleInfo(records::SplitLines(catalogue.BundleInfoToString()), false);
  if (reread.BundleInfoToString() != catalogue.BundleInfoToString()) __builtin_trap();
  // The stored variant record: what it reads writes back as itself.
  const VariantMap variants = ParseVariantRecord(input);
  if (ParseVariantRecord(VariantRecordText(variants)) != variants) __builtin_trap();
  return 0;
}
