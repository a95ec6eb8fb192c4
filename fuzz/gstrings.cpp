// Fuzz target: the character and label table parser and its look-ups.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scenario/GString.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<GStringIssue> issues;
  std::unique_ptr<GString> table = GString::Parse(text, &issues);
  const std::string_view key = text.substr(0, std::min<std::size_t>(size, 3));
  table->GetChar(key);
  table->CharName(key);
  table->Label(key);
  return 0;
}
