/*
 * Applies story files made anew to the running game without restarting it. Each frame update polls
 * the source for the names of remade files; Apply reloads labels and the menu definition at once,
 * but for a scenario file it only raises pending_. The game's own Reload is then tried every frame
 * until it accepts, and the backlog is told when the line on screen will be revealed again.
 */
#include "scene/StoryReload.h"

#include <algorithm>
#include <optional>

#include "menu/MenuBox.h"
#include "persist/Save.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "scenario/GString.h"
#include "scenario/ScnFile.h"
#include "scene/Common.h"
#include "scene/GameMain.h"
#include "scene/ReadingAids.h"

namespace {

constexpr const char* kLabels = "Common/GStrings";

}  // namespace

StoryReload::StoryReload(Source source) : source_(std::move(source)) {}

Common* StoryReload::Driver() const {
  plat::SceneObject* camera = world().find("Main Camera");
  return camera ? camera->behaviour<Common>() : nullptr;
}

GameMain* StoryReload::Game() const {
  Common* driver = Driver();
  return driver ? driver->GameMain : nullptr;
}

void StoryReload::update(float) {
  if (const std::vector<std::string> remade = source_(); !remade.empty()) Apply(remade);
  if (!pending_) return;
  Common* driver = Driver();
  GameMain* game = driver ? driver->GameMain : nullptr;
  // Read before Reload, which may take the line back; comparing before and after tells whether it
  // did.
  const bool shown = game && game->WaitsForTap();
  // A refused reload stays pending for the next frame, and a request is dropped when there is no
  // game scene.
  pending_ = game && !game->Reload();
  // The line on screen plays again: the backlog takes its new reveal in place of the old one.
  if (shown && !game->WaitsForTap() && driver->Aids) driver->Aids->ShowAgain();
}

bool StoryReload::idle() const {
  const GameMain* game = pending_ ? Game() : nullptr;
  // Not idle only while a pending reload could go through; one the game is not ready for does not
  // count as work.
  return !game || !game->ReloadReady();
}

void StoryReload::Apply(const std::vector<std::string>& remade) {
  plat::Resources& resources = world().resources();
  // Whether the file the loader takes for a resource is one of those made anew.
  const auto isNew = [&](std::string_view name) {
    // Compares the file the name resolves to, so a remade file that the loader would not pick is
    // ignored.
    const std::optional<std::string> file = resources.resolve(name, plat::ResourceKind::Text);
    return file && std::find(remade.begin(), remade.end(), *file) != remade.end();
  };
  if (isNew(kLabels))
    if (const std::optional<std::string> table = resources.load(kLabels, plat::ResourceKind::Text))
      GString::Create(*table,
                      resources.displayName(
                          resources.resolve(kLabels, plat::ResourceKind::Text).value_or(kLabels)));
  Common* driver = Driver();
  if (driver && driver->MenuBox && isNew(MenuDef::ResourceName)) driver->MenuBox->ReadDef();
  GameMain* game = driver ? driver->GameMain : nullptr;
  if (!game) return;
  // Season counts from 0 and files from 1: with Season 1 only file 2 matters, unless the game has
  // halted, when a change to any of the three triggers the reload.
  for (int fileNumber = 1; fileNumber <= 3; ++fileNumber)
    if (isNew(ScnResourceName(fileNumber)) &&
        (game->Halted() || fileNumber == game->Save.sv.Season + 1))
      pending_ = true;
}
