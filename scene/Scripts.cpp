/*
 * Ties the component names used in layouts to factories that build the matching objects. Only
 * "Common" reads its properties; the other factories ignore the JSON they are given.
 */
#include "scene/Scripts.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "content/Loading.h"
#include "content/PersistAsset.h"
#include "menu/MenuBox.h"
#include "persist/Save.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "scene/Common.h"
#include "scene/MoveMaking.h"
#include "scene/SplashAnim.h"

namespace {

/// A layout that leaves "SceneNum" out configures scene 0, the title scene.
std::unique_ptr<plat::Behaviour> MakeCommon(const std::string& propertiesJson) {
  // With exceptions turned off, malformed JSON yields a discarded value, which is no object and so
  // ends up as scene 0 like an empty one.
  auto properties = nlohmann::json::parse(propertiesJson, nullptr, false);
  if (!properties.is_object()) properties = nlohmann::json::object();
  auto sceneNum = properties.find("SceneNum");
  if (sceneNum == properties.end()) return std::make_unique<Common>(0);
  // Checked at 64 bits before narrowing: 2147483648 is refused here instead of wrapping to a
  // negative int. A value such as 1.0 is refused too, being no integer.
  if (!sceneNum->is_number_integer() || sceneNum->get<std::int64_t>() < 0 ||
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
  registry.add("PersistAsset", [](const std::string&) { return std::make_unique<PersistAsset>(); });
  registry.add("SplashAnim", [](const std::string&) { return std::make_unique<SplashAnim>(); });
  registry.add("MoveMaking", [](const std::string&) { return std::make_unique<MoveMaking>(); });
  // Save::Instance() runs when a Loading is made, not at registration.
  registry.add("Loading",
               [](const std::string&) { return std::make_unique<Loading>(Save::Instance()); });
}
