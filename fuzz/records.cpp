// Stored records from a damaged or foreign store: the system record, a slot record, the
// read-line record over a line-number file, and the settings file.
#include "persist/Records.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "persist/Save.h"
#include "platform/KeyValueStore.h"
#include "platform/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  records::ParseSystemRecord(input);

  SvUnit unit;
  if (!unit.LoadString(input).empty()) {
    unit.GetSaveDateTime();
    SvUnit again;
    if (again.LoadString(unit.SaveString()) != unit.SaveName) __builtin_trap();  // round trip
  }

  // The first line is taken as a line-number file's text, the rest as a read-line record.
  auto split = input.find('|');
  SkipFlag set = SkipFlag::FromText(input.substr(0, split), "fuzz_lnum");
  if (split != std::string_view::npos) set.StringTo(input.substr(split + 1));
  set.ToString();

  plat::parseSettingsText(input, "fuzz.conf");
  return 0;
}
