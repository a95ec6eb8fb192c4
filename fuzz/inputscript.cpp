// Scripted input files: any bytes give steps or one "file:line: reason", never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ScriptedInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const auto steps = plat::parseInputScript(
      std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.jsonl", error);
  if (!steps && !error.starts_with("fuzz.jsonl:")) __builtin_trap();
  if (steps)
    for (const plat::InputStep& step : *steps)
      if (step.frames < 1 || step.line < 1) __builtin_trap();
  return 0;
}
