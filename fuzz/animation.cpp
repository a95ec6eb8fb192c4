// Animator controller and clip parsers: any bytes give a tree or a message, never a crash.
#include "platform/Animation.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto controller = plat::parseAnimatorController(text, "fuzz.json");
  auto clip = plat::parseAnimationClip(text, "fuzz.json", "Fuzz");
  (void)controller;
  (void)clip;
  return 0;
}
