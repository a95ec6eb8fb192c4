// Layout parser: any bytes give a tree or a message, never a crash.
#include "platform/Layout.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parsed =
      plat::parseLayout(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
  (void)parsed;
  return 0;
}
