/*
 * Adds an observer to the transcript that compares the scene with what was last reported and
 * writes an event where something changed: lines, choices, menu pages, the viewer, the reading
 * aids and the hidden window. The watchers only read the scene, finding its objects by name on
 * each run, and keep what they last saw in small watch structs that live as long as the observer.
 * WatchLine and WatchChoices share one struct, so their order matters.
 */
#include "scene/GameTranscript.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "menu/MenuBox.h"
#include "platform/Transcript.h"
#include "platform/World.h"
#include "scene/Common.h"
#include "scene/MoveMaking.h"

namespace {

// Shared by WatchLine and WatchChoices: when WatchLine resets it for a new scene, the last choices
// are forgotten too.
struct Watch {
  const plat::SceneObject* nextButton = nullptr;  ///< The scene's button; a new one is a new scene.
  bool nextShown = false;
  bool lineChanged = true;  ///< The dialogue text moved away from the last line written.
  std::string lastText;
  std::vector<const plat::SceneObject*> lastChoices;
};

/// What the menu panel showed when the last menu event was written.
struct MenuWatch {
  const MenuBox* box = nullptr;  ///< The scene's panel; a new one is a new scene.
  bool shown = false;
  std::vector<const plat::SceneObject*> objects;
  nlohmann::ordered_json event;
};

/// What the backlog and auto-forward events last reported.
struct ReadingWatch {
  bool pageShown = false;
  bool autoOn = false;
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

// Writes a line when the next-line button goes from hidden to shown and the text has changed since
// the last line written. A menu that hides and restores the button over the same text therefore
// gives no second event.
void WatchLine(plat::Transcript& transcript, const plat::World& world, Watch& watch) {
  const plat::SceneObject* button = world.find("NxtBtn");
  if (button != watch.nextButton) {
    watch = Watch{};
    watch.nextButton = button;
  }
  if (!button) return;
  const plat::Text* serifu = TextOf(world, "Serifu");
  const std::string text = serifu ? serifu->text : "";
  // The flag stays set until a line is written. If "A" is written, the text is seen empty and then
  // "A" again, the second "A" counts as a new line though it equals lastText.
  if (text != watch.lastText) watch.lineChanged = true;
  const bool shown = button->activeInHierarchy();
  if (shown && !watch.nextShown && watch.lineChanged) {
    const plat::Text* talk = TextOf(world, "Talk");
    // The text of "Talk" counts as the speaker only while "TalkWaku" shows; otherwise the speaker
    // is empty.
    const std::string speaker = talk && Shown(world, "TalkWaku") ? talk->text : "";
    transcript.write("line", {{"speaker", speaker}, {"text", text}});
    watch.lastText = text;
    watch.lineChanged = false;
  }
  watch.nextShown = shown;
}

/// The scene's driver, when the scene has one.
const Common* Driver(const plat::World& world) {
  const plat::SceneObject* camera = world.find("Main Camera");
  return camera ? camera->behaviour<Common>() : nullptr;
}

void WatchChoices(plat::Transcript& transcript, const plat::World& world, Watch& watch) {
  const Common* driver = Driver(world);
  std::vector<const plat::SceneObject*> shown;
  nlohmann::ordered_json labels = nlohmann::ordered_json::array();
  if (driver)
    for (plat::SceneObject* choice : driver->SelList) {
      // A destroyed button can still be reachable until the frame ends, so it is left out like a
      // hidden one.
      if (choice->destroyed() || !choice->activeInHierarchy()) continue;
      shown.push_back(choice);
      const plat::Text* label = choice->firstTextInChildren();
      labels.push_back(label ? label->text : "");
    }
  // Buttons hidden under the menu and shown again are the same buttons: not a new choice.
  if (!shown.empty() && shown != watch.lastChoices)
    transcript.write("choices", {{"labels", labels}});
  // The list is kept while buttons exist but are all hidden, as under the menu, so showing them
  // again compares equal. Once SelList is empty it is cleared, and the next choice is reported
  // even if its buttons reuse the old addresses.
  if (!shown.empty() || (driver && driver->SelList.empty())) watch.lastChoices = shown;
}

// Collects depth first, an object's own text before its children's; an inactive object drops its
// whole branch. It checks only activeSelf, so the caller has to know that the parents are active.
void CollectTexts(const plat::SceneObject& object, nlohmann::ordered_json& texts) {
  if (!object.activeSelf()) return;
  if (const plat::Text* text = object.text()) texts.push_back(text->text);
  for (const auto& child : object.children()) CollectTexts(*child, texts);
}

void WatchMenu(plat::Transcript& transcript, const plat::World& world, MenuWatch& watch) {
  const plat::SceneObject* panel = world.find("MenuPanel");
  const MenuBox* box = panel ? panel->behaviour<MenuBox>() : nullptr;
  if (box != watch.box) {
    watch = MenuWatch{};
    watch.box = box;
  }
  // A panel that has not started yet still shows as its layout built it.
  if (!box || !box->MenuPanel) return;
  const bool shown = panel->activeInHierarchy();
  if (!shown) {
    // Page -1 stands for a closed menu and is written once, on the change from shown to hidden.
    if (watch.shown) transcript.write("menu", {{"page", -1}});
    watch.shown = false;
    watch.objects.clear();
    return;
  }
  nlohmann::ordered_json event{{"page", box->LastNum}, {"texts", nlohmann::ordered_json::array()}};
  nlohmann::ordered_json badges = nlohmann::ordered_json::array();
  nlohmann::ordered_json pictures = nlohmann::ordered_json::array();
  bool pictured = false;
  std::vector<const plat::SceneObject*> objects;
  for (const plat::SceneObject* object : box->MenuList) {
    if (object->destroyed()) continue;
    objects.push_back(object);
    CollectTexts(*object, event["texts"]);
    // Each "SaveBox" adds one entry to both arrays, empty when it has nothing to show, so equal
    // indexes mean the same box. Three boxes with a picture named "p" only on the second give "",
    // "p", "".
    if (object->name() != "SaveBox") continue;
    const plat::SceneObject* order = object->findChild("SvOrder");
    badges.push_back(order && order->activeSelf() && order->image() ? order->image()->picture : "");
    const plat::SceneObject* picture = object->findChild("Button/SvPicture");
    pictured |= picture && picture->image();
    pictures.push_back(picture && picture->image() ? picture->image()->picture : "");
  }
  if (!badges.empty()) event["badges"] = std::move(badges);
  // Pictures are reported only when at least one box has an image object for them, even one whose
  // picture name is empty.
  if (pictured) event["pictures"] = std::move(pictures);
  // A page built anew, or the same objects showing something else, is a change.
  if (!watch.shown || objects != watch.objects || event != watch.event)
    transcript.write("menu", event);
  watch.shown = true;
  watch.objects = std::move(objects);
  watch.event = std::move(event);
}

void WatchReading(plat::Transcript& transcript, const plat::World& world, ReadingWatch& watch) {
  const Common* driver = Driver(world);
  const ReadingAids* aids = driver ? driver->Aids.get() : nullptr;
  const bool autoOn = aids && aids->Auto.On();
  // Without a driver or aids the state counts as off, so leaving a scene with auto-forward on
  // writes an off event.
  if (autoOn != watch.autoOn) transcript.write("auto", {{"on", autoOn}});
  watch.autoOn = autoOn;
  const bool shown = aids && aids->Page.IsOpen();
  // The lines are written once, as the page opens. Closing it writes nothing but resets the mark,
  // so the next opening writes them afresh.
  if (shown && !watch.pageShown) {
    nlohmann::ordered_json lines = nlohmann::ordered_json::array();
    for (const BacklogLine& line : aids->Log.Lines()) {
      nlohmann::ordered_json entry{{"speaker", line.speaker}, {"text", line.text}};
      if (line.choice) entry["choice"] = true;
      lines.push_back(std::move(entry));
    }
    transcript.write("backlog", {{"lines", std::move(lines)}});
  }
  watch.pageShown = shown;
}

// A float as the shortest decimal that reads back as that float (2.85, not 2.8499999046325684).
double Decimal(float v) {
  char text[32];
  for (int digits = 6; digits < 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(text, nullptr) == v) break;
  }
  // Parsing the text gives the double nearest 2.85, which the JSON prints as 2.85; widening the
  // float itself would bring the long tail back.
  return std::strtod(text, nullptr);
}

void WatchViewer(plat::Transcript& transcript, const plat::World& world, ViewerWatch& watch) {
  const plat::SceneObject* picture = world.find(MoveMaking::ObjectName);
  const MoveMaking* viewer = picture ? picture->behaviour<MoveMaking>() : nullptr;
  if (!viewer || !viewer->rt) {
    // Forgetting the viewer makes the next one found report its state at once, even when its
    // numbers are the same as before.
    watch = ViewerWatch{};
    return;
  }
  const plat::Vec2 at = viewer->rt->anchoredPosition;
  const float alpha = viewer->BackImg ? viewer->BackImg->color.a : 0;
  // The raw floats are compared exactly, so a viewer in motion writes an event on each run that
  // finds it changed.
  if (viewer == watch.viewer && viewer->Scale == watch.scale && at.x == watch.x &&
      at.y == watch.y && alpha == watch.alpha)
    return;
  watch = {viewer, viewer->Scale, at.x, at.y, alpha};
  transcript.write("viewer", {{"scale", Decimal(viewer->Scale)},
                              {"x", Decimal(at.x)},
                              {"y", Decimal(at.y)},
                              {"alpha", Decimal(alpha)}});
}

/// {"ev":"hidden","on":…} when the player hides the dialogue window or shows it again.
void WatchHidden(plat::Transcript& transcript, const plat::World& world, bool& hidden) {
  const Common* driver = Driver(world);
  // No driver counts as not hidden, so a scene that ends with its window hidden still gets its
  // closing event.
  const bool now = driver && driver->Keys.Hidden();
  if (now != hidden) transcript.write("hidden", {{"on", now}});
  hidden = now;
}

}  // namespace

void WatchGameScene(plat::Transcript& transcript, plat::World& world) {
  // The states are held by shared pointers, so copies of the observer go on sharing them. The
  // world is held by reference and has to outlive the observer's last run.
  auto watch = std::make_shared<Watch>();
  auto menu = std::make_shared<MenuWatch>();
  auto viewer = std::make_shared<ViewerWatch>();
  auto reading = std::make_shared<ReadingWatch>();
  auto hidden = std::make_shared<bool>(false);
  transcript.addObserver([&world, watch, menu, viewer, reading, hidden](plat::Transcript& out) {
    // Runs before WatchChoices because it resets their shared struct on a new scene; the other way
    // round, choices just reported there would be forgotten and written twice.
    WatchLine(out, world, *watch);
    WatchChoices(out, world, *watch);
    WatchMenu(out, world, *menu);
    WatchViewer(out, world, *viewer);
    WatchReading(out, world, *reading);
    WatchHidden(out, world, *hidden);
  });
}
