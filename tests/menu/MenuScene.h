#pragma once
// The built-in title or game scene headless over the built-in resources, with a fixture folder
// mounted in front (tests put their own menu file or a "Loading" scene there), a system data store
// in a file of its own, scripted taps played through the same input path a finger takes, and the
// game scene's transcript read back as events. Frames last one stage tick each. The resource
// search path is process-wide: one scene at a time.

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "menu/MenuBox.h"
#include "persist/Save.h"
#include "platform/Finger.h"
#include "platform/KeyValueStore.h"
#include "platform/Resources.h"
#include "platform/ScriptedInput.h"
#include "platform/Transcript.h"
#include "platform/World.h"
#include "scene/Common.h"
#include "scene/GameTranscript.h"
#include "tests/common/GameWorld.h"
#include "tests/platform/TestWorld.h"

namespace menutest {

using nlohmann::json;

class MenuScene {
 public:
  /// The fixture folder is ready before the scene loads; `setup` may fill it and the store.
  template <class Setup>
  MenuScene(const std::string& scene, Setup setup) {
    resources.mount(fixtures.path.string());
    resources.mountBuiltIn();
    store = plat::KeyValueStore::open((data.path / "store.db").string());
    world->setStore(store.get());
    Save& save = Save::Create(*store, [this](const std::string& name) {
      return resources.load(name, plat::ResourceKind::Text);
    });
    save.ExecScn = -1;
    setup(*this, save);
    world->setUrlOpener([this](const std::string& address) {
      urls.push_back(address);
      return urlOpens;
    });
    out = std::tmpfile();
    game.context.transcript = std::make_unique<plat::Transcript>(*world, out);
    WatchGameScene(*game.context.transcript, *world);
    world->loadSceneNow(scene);
    Idle();
  }
  explicit MenuScene(const std::string& scene) : MenuScene(scene, [](MenuScene&, Save&) {}) {}
  ~MenuScene() {
    game.context.transcript.reset();
    std::fclose(out);
  }

  /// Runs frames until the world idles (at most `limit`).
  void Idle(int limit = 3000) {
    for (int k = 0; k < limit && (k == 0 || !world->idle()); ++k) Frame();
  }
  void Frame() {
    // As a backend does: the edges of the last frame are spent.
    input.pointerDown = input.pointerUp = false;
    input.touches.clear();
    if (script_) script_->feed(input);
    world->runFrame(Common::IntervalSec, input);
  }
  /// Plays scripted input steps (JSON Lines) to their end, then waits for the world to idle.
  /// A target not on screen fails the test with the script's reason.
  void Play(const std::string& steps) {
    std::string error;
    auto parsed = plat::parseInputScript(steps, "steps", error);
    ASSERT_TRUE(parsed) << error;
    plat::SceneObject& holder = world->createObject("ScriptedInput");
    world->dontDestroyOnLoad(holder);
    script_ = static_cast<plat::ScriptedInput*>(
        &holder.addBehaviour(std::make_unique<plat::ScriptedInput>(std::move(*parsed), "steps")));
    for (int k = 0; k < 20000 && !script_->finished() && script_->failure().empty(); ++k) Frame();
    ASSERT_EQ(script_->failure(), "");
    script_ = nullptr;
    world->destroy(holder);
    Idle();
  }
  void Tap(const std::string& target) { Play(json{{"tap", target}}.dump()); }
  /// A press and its release in one frame on the shown button "@Name", or the one whose text
  /// contains `target`: a quick click that arrived while the loop slept. Then idles.
  void QuickClick(const std::string& target) {
    const plat::SceneObject* button = ShownButton(target);
    ASSERT_NE(button, nullptr) << target << " is not on screen";
    input.pointerPosition = plat::screenCentre(*world, *button);
    input.pointerDown = input.pointerUp = true;
    input.pointerHeld = false;
    world->runFrame(Common::IntervalSec, input);
    Idle();
  }
  plat::SceneObject* ShownButton(const std::string& target) const {
    auto find = [&](auto& self, plat::SceneObject& o) -> plat::SceneObject* {
      if (!o.activeInHierarchy() || o.destroyed()) return nullptr;
      const plat::Text* text = o.button() ? o.firstTextInChildren() : nullptr;
      const bool named = target.starts_with('@') && o.name() == target.substr(1);
      if (o.button() && (named || (text && text->text.find(target) != std::string::npos)))
        return &o;
      for (const auto& child : o.children())
        if (plat::SceneObject* found = self(self, *child)) return found;
      return nullptr;
    };
    for (const auto& root : world->roots())
      if (plat::SceneObject* found = find(find, *root)) return found;
    return nullptr;
  }

  /// The transcript so far, one event per line.
  std::vector<json> Events(const std::string& ev = "") const {
    std::fflush(out);
    std::rewind(out);
    std::vector<json> events;
    char buffer[8192];
    std::string line;
    while (std::fgets(buffer, sizeof buffer, out)) {
      line += buffer;
      if (line.empty() || line.back() != '\n') continue;
      json event = json::parse(line);
      line.clear();
      if (ev.empty() || event["ev"] == ev) events.push_back(std::move(event));
    }
    std::fseek(out, 0, SEEK_END);
    return events;
  }
  /// The last menu event: {"page": …, "texts": […], "badges": […]}.
  json Menu() const {
    const auto events = Events("menu");
    return events.empty() ? json() : events.back();
  }
  /// The page the last menu event showed (-1: hidden; -2: no event).
  int Page() const {
    const json menu = Menu();
    return menu.is_null() ? -2 : menu["page"].get<int>();
  }

  MenuBox& box() const { return *world->find("MenuPanel")->behaviour<MenuBox>(); }
  Common& common() const { return *world->find("Main Camera")->behaviour<Common>(); }
  bool Shown(const char* name) const {
    const plat::SceneObject* object = world->find(name);
    return object && object->activeInHierarchy();
  }
  /// The value another connection to the store file sees: what was committed.
  std::string Committed(const std::string& key) const {
    return plat::KeyValueStore::open((data.path / "store.db").string())->get(key);
  }

  kstest::TempFolder fixtures;
  kstest::TempFolder data;
  kstest::GameWorld game;
  plat::Resources& resources = game.resources;
  std::unique_ptr<plat::KeyValueStore>& store = game.store;
  plat::World* world = &game.world;
  plat::InputSnapshot input;
  std::vector<std::string> urls;
  bool urlOpens = true;  ///< What the browser answers.

 private:
  std::FILE* out = nullptr;
  plat::ScriptedInput* script_ = nullptr;
};

/// A full slot saved at `ticks` (100 ns since 0001-01-01 UTC) in part `season`.
inline void FillSlot(Save& save, int n, const std::string& name, std::int64_t ticks, int season = 0,
                     bool locked = false) {
  SvUnit& slot = save.UnitsDt[n];
  slot.ClearParms();
  slot.SaveName = name;
  slot.DateTime = ticks;
  slot.Season = season;
  slot.Flags[0] = locked ? 1 : 0;
  save.Prefs().set(SvUnit::Key(n), slot.SaveString());
}

}  // namespace menutest
