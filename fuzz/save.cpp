// Stored records through `Save`, as a damaged or foreign store hands them over: line 1 is the
// system record, lines 2 to 11 the ten slots, line 12 the read-line record and the rest the
// line-number file of every scenario file. Whatever they hold, the store opens, and what it
// writes back reads back as itself.
#include "persist/Save.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "persist/Records.h"
#include "platform/KeyValueStore.h"

namespace {

struct Written {
  std::string system, skip;
  bool operator==(const Written&) const = default;
};

// Opens the store, reads the flags, saves slot 0 from a loaded slot and writes everything back.
Written OpenAndSave(plat::KeyValueStore& store, const std::string& lnum) {
  Save::Owner owner;
  Save& save = Save::Create(store, [&](const std::string&) { return lnum; });
  save.SkipInit();
  save.ChangeSeason(0);
  for (int ln = 0; ln < 40; ++ln) save.IsSkipSet(ln);
  for (int n = 0; n < Save::UnitLength; ++n) {
    if (save.UnitsDt[n].SaveName.empty()) continue;
    save.sv = save.UnitsDt[n];
    save.sv.DataSave(0);
    SvUnit back(save);
    if (back.DataLoad(0) != save.sv.SaveName) __builtin_trap();
    break;
  }
  save.DataSave();
  return {store.get(Save::SystemKey), store.get(Save::SkipKey)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> lines = records::SplitLines(input);
  const auto line = [&](std::size_t i) {
    return i < lines.size() ? std::string(lines[i]) : std::string();
  };
  std::string lnum;
  for (std::size_t i = 12; i < lines.size(); ++i) lnum += std::string(lines[i]) + "\n";

  auto store = plat::KeyValueStore::inMemory();
  store->set(Save::SystemKey, line(0));
  for (int n = 0; n < Save::UnitLength; ++n) store->set(SvUnit::Key(n), line(1 + n));
  store->set(Save::SkipKey, line(11));
  const Written first = OpenAndSave(*store, lnum);
  // Records written once are well formed: a second round changes nothing.
  if (OpenAndSave(*store, lnum) != first) __builtin_trap();
  return 0;
}
