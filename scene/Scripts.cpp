#include "scene/Scripts.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "menu/MenuBox.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "scene/Common.h"

namespace {

std::unique_ptr<plat::Behaviour> MakeCommon(const std::string& propertiesJson) {
  auto properties = nlohmann::json::parse(propertiesJson, nullptr, false);
  auto sceneNum = properties.is_object() ? properties.find("SceneNum") : properties.end();
  if (sceneNum == properties.end() || !sceneNum->is_number_integer() ||
      sceneNum->get<std::int64_t>() < 0 ||
      sceneNum->get<std::int64_t>() > std::numeric_limits<int>::max()) {
    plat::logError("Common: the property \"SceneNum\" must be a scene number (0 or 1)");
    return nullptr;
  }
  return std::make_unique<Common>(sceneNum->get<int>());
}

}  // namespace

void RegisterGameScripts(plat::ScriptRegistry& registry) {
  registry.add("Common", MakeCommon);
  registry.add("MenuBox", [](const std::string&) { return std::make_unique<MenuBox>(); });
}
