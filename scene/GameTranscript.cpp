#include "scene/GameTranscript.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/Transcript.h"
#include "platform/World.h"
#include "scene/Common.h"
#include "scene/MoveMaking.h"

namespace {

struct Watch {
  const plat::SceneObject* nextButton = nullptr;  ///< The scene's button; a new one is a new scene.
  bool nextShown = false;
  bool lineChanged = true;  ///< The dialogue text moved away from the last line written.
  std::string lastText;
  std::vector<const plat::SceneObject*> lastChoices;
};

/// What the viewer event reports; a new viewer (a new scene) starts with nothing reported.
struct ViewerWatch {
  const MoveMaking* viewer = nullptr;
  float scale = 0, x = 0, y = 0, alpha = 0;
};

const plat::Text* TextOf(const plat::World& world, const char* name) {
  const plat::SceneObject* object = world.find(name);
  return object ? object->text() : nullptr;
}

bool Shown(const plat::World& world, const char* name) {
  const plat::SceneObject* object = world.find(name);
  return object && object->activeInHierarchy();
}

void WatchLine(plat::Transcript& transcript, const plat::World& world, Watch& watch) {
  const plat::SceneObject* button = world.find("NxtBtn");
  if (button != watch.nextButton) {
    watch = Watch{};
    watch.nextButton = button;
  }
  if (!button) return;
  const plat::Text* serifu = TextOf(world, "Serifu");
  const std::string text = serifu ? serifu->text : "";
  if (text != watch.lastText) watch.lineChanged = true;
  const bool shown = button->activeInHierarchy();
  if (shown && !watch.nextShown && watch.lineChanged) {
    const plat::Text* talk = TextOf(world, "Talk");
    const std::string speaker = talk && Shown(world, "TalkWaku") ? talk->text : "";
    transcript.write("line", {{"speaker", speaker}, {"text", text}});
    watch.lastText = text;
    watch.lineChanged = false;
  }
  watch.nextShown = shown;
}

void WatchChoices(plat::Transcript& transcript, const plat::World& world, Watch& watch) {
  const plat::SceneObject* camera = world.find("Main Camera");
  const Common* driver = camera ? camera->behaviour<Common>() : nullptr;
  std::vector<const plat::SceneObject*> shown;
  nlohmann::ordered_json labels = nlohmann::ordered_json::array();
  if (driver)
    for (plat::SceneObject* choice : driver->SelList) {
      if (choice->destroyed() || !choice->activeInHierarchy()) continue;
      shown.push_back(choice);
      const plat::Text* label = choice->firstTextInChildren();
      labels.push_back(label ? label->text : "");
    }
  // Buttons hidden under the menu and shown again are the same buttons: not a new choice.
  if (!shown.empty() && shown != watch.lastChoices)
    transcript.write("choices", {{"labels", labels}});
  if (!shown.empty() || (driver && driver->SelList.empty())) watch.lastChoices = shown;
}

void WatchViewer(plat::Transcript& transcript, const plat::World& world, ViewerWatch& watch) {
  const plat::SceneObject* picture = world.find(MoveMaking::ObjectName);
  const MoveMaking* viewer = picture ? picture->behaviour<MoveMaking>() : nullptr;
  if (!viewer || !viewer->rt) {
    watch = ViewerWatch{};
    return;
  }
  const plat::Vec2 at = viewer->rt->anchoredPosition;
  const float alpha = viewer->BackImg ? viewer->BackImg->color.a : 0;
  if (viewer == watch.viewer && viewer->Scale == watch.scale && at.x == watch.x &&
      at.y == watch.y && alpha == watch.alpha)
    return;
  watch = {viewer, viewer->Scale, at.x, at.y, alpha};
  transcript.write("viewer",
                   {{"scale", viewer->Scale}, {"x", at.x}, {"y", at.y}, {"alpha", alpha}});
}

}  // namespace

void WatchGameScene(plat::Transcript& transcript, plat::World& world) {
  auto watch = std::make_shared<Watch>();
  auto viewer = std::make_shared<ViewerWatch>();
  transcript.addObserver([&world, watch, viewer](plat::Transcript& out) {
    WatchLine(out, world, *watch);
    WatchChoices(out, world, *watch);
    WatchViewer(out, world, *viewer);
  });
}
