// Any bytes as a menu definition file: parsed, then every page of its header (and one beyond)
// built in the title scene, in the game scene before and after part two, on and off iOS; then
// every page those scenes reach through buttons that open pages, each once.
#include "menu/MenuDef.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const MenuDef def = MenuDef::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  MenuContext contexts[3];
  contexts[0].titleScene = true;
  contexts[2].partTwoDone = true;
  for (MenuContext& context : contexts) {
    context.ios = size % 2 == 1;
    context.slotName = "A";
    context.slotTime = "3/5 23:07";
    for (int page = 0; page <= static_cast<int>(def.InArr.size()); ++page) {
      const MenuPage built = def.Build(page, context);
      // Every line read adds at least 5 to the 19 a page starts at.
      if (built.height < 19) __builtin_trap();
    }
    if (def.BuildReachable(context).size() > def.InArr.size() + 100) __builtin_trap();
  }
  return 0;
}
