/*
 * Builds a tree of `Template` objects from the JSON text of a layout, or an error that says where
 * the text is wrong. `parseLayout` parses the text, then `Parser::object` reads the root and calls
 * itself for each child, handing every component block to its own reader. Those readers reject
 * unknown keys, except in script entries, and leave absent fields at the defaults of the type they
 * fill. A bad field throws JsonReadError, which unwinds the whole recursion, so the caller gets a
 * complete tree or none.
 */
#include "platform/Layout.h"

#include <nlohmann/json.hpp>

#include "platform/JsonRead.h"

namespace plat {
namespace {

using namespace jsonread;

constexpr float kFar = 1e6f;   // Bound of positions and sizes: keeps later sums finite.
constexpr int kMaxDepth = 64;  // Deeper trees are mistakes, and recursion must stay bounded.

// The index of a name here is cast to `TextAlign` in `readText`, so this order must match the
// enumerators: "MiddleCenter" is index 4 and becomes the value 4.
const char* const kAlignNames[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                   "MiddleLeft", "MiddleCenter", "MiddleRight",
                                   "LowerLeft",  "LowerCenter",  "LowerRight"};

void readRect(const json& j, RectTransform& r) {
  requireObject(j, "rect");
  onlyKeys(j, {"anchorMin", "anchorMax", "pivot", "pos", "size", "scale"}, "rect");
  read(j, "anchorMin", "rect.anchorMin", r.anchorMin, 0, 1);
  read(j, "anchorMax", "rect.anchorMax", r.anchorMax, 0, 1);
  // Compared after both reads, so an anchor given alone is checked against the default of the
  // other one.
  if (r.anchorMin.x > r.anchorMax.x || r.anchorMin.y > r.anchorMax.y)
    fail("rect.anchorMax", "must not be below rect.anchorMin");
  read(j, "pivot", "rect.pivot", r.pivot, -kFar, kFar);
  // Position and depth are stored apart but written as one list. Starting from the current values
  // means that [x, y] keeps the old z, and that a missing "pos" writes back what was there.
  Vec3 pos{r.anchoredPosition.x, r.anchoredPosition.y, r.z};
  read(j, "pos", "rect.pos", pos, -kFar, kFar);
  r.anchoredPosition = {pos.x, pos.y};
  r.z = pos.z;
  read(j, "size", "rect.size", r.sizeDelta, -kFar, kFar);
  read(j, "scale", "rect.scale", r.scale, -kFar, kFar);
}

Image readImage(const json& j) {
  requireObject(j, "image");
  onlyKeys(j, {"picture", "color", "raycastTarget"}, "image");
  Image image;
  read(j, "picture", "image.picture", image.picture);
  readColor(j, "color", "image.color", image.color);
  read(j, "raycastTarget", "image.raycastTarget", image.raycastTarget);
  return image;
}

Text readText(const json& j) {
  requireObject(j, "text");
  onlyKeys(j, {"text", "color", "size", "rich", "align", "wrap", "lineSpacing"}, "text");
  Text text;
  read(j, "text", "text.text", text.text);
  readColor(j, "color", "text.color", text.color);
  read(j, "size", "text.size", text.fontSize, 1, 1000);
  read(j, "rich", "text.rich", text.richText);
  read(j, "wrap", "text.wrap", text.wrap);
  read(j, "lineSpacing", "text.lineSpacing", text.lineSpacing, 0, 10);
  std::string align;
  read(j, "align", "text.align", align);
  // An empty string is treated like a missing key and keeps the default alignment; any other text
  // must match a name exactly.
  if (!align.empty()) {
    int found = -1;
    for (int i = 0; i < 9; ++i)
      if (align == kAlignNames[i]) found = i;
    if (found < 0) fail("text.align", "expected UpperLeft, MiddleCenter, LowerRight or the like");
    text.alignment = static_cast<TextAlign>(found);
  }
  return text;
}

SpriteRenderer readSprite(const json& j) {
  requireObject(j, "sprite");
  onlyKeys(j, {"picture", "color", "flipX"}, "sprite");
  SpriteRenderer sprite;
  read(j, "picture", "sprite.picture", sprite.picture);
  readColor(j, "color", "sprite.color", sprite.color);
  read(j, "flipX", "sprite.flipX", sprite.flipX);
  return sprite;
}

bool readButton(const json& j) {
  // A bare boolean is short for the object form: false reads the same as {"interactable": false}.
  // An empty object gives true.
  if (j.is_boolean()) return j.get<bool>();
  requireObject(j, "button");
  onlyKeys(j, {"interactable"}, "button");
  bool interactable = true;
  read(j, "interactable", "button.interactable", interactable);
  return interactable;
}

std::string readAnimator(const json& j) {
  requireObject(j, "animator");
  onlyKeys(j, {"controller"}, "animator");
  std::string controller;
  read(j, "controller", "animator.controller", controller);
  // Catches both a missing key and an empty string, since `read` leaves the string empty in either
  // case.
  if (controller.empty())
    fail("animator.controller", "names the controller resource and is required");
  return controller;
}

std::vector<std::string> readLegacy(const json& j) {
  requireObject(j, "legacy");
  onlyKeys(j, {"clips"}, "legacy");
  std::vector<std::string> clips;
  auto it = j.find("clips");
  if (it == j.end()) return clips;
  if (!it->is_array()) fail("legacy.clips", "expected a list of clip resource names");
  for (const json& clip : *it) {
    if (!clip.is_string()) fail("legacy.clips", "expected a list of clip resource names");
    clips.push_back(clip.get<std::string>());
  }
  return clips;
}

ParticleSystem readParticles(const json& j) {
  requireObject(j, "particles");
  onlyKeys(j, {"playOnAwake", "rate", "lifetime", "speed", "size", "color", "picture"},
           "particles");
  ParticleSystem p;
  read(j, "playOnAwake", "particles.playOnAwake", p.playOnAwake);
  read(j, "rate", "particles.rate", p.rate, 0, 1000);
  read(j, "lifetime", "particles.lifetime", p.lifetime, 0.01f, 60);
  read(j, "speed", "particles.speed", p.speed, 0, 10000);
  read(j, "size", "particles.size", p.size, 0, 1000);
  readColor(j, "color", "particles.color", p.color);
  read(j, "picture", "particles.picture", p.picture);
  // Has to follow the read of "playOnAwake", or it would copy the default instead of the layout's
  // value.
  p.playing = p.playOnAwake;
  return p;
}

CanvasScaler readScaler(const json& j) {
  requireObject(j, "canvasScaler");
  onlyKeys(j, {"referenceResolution", "match"}, "canvasScaler");
  CanvasScaler s;
  read(j, "referenceResolution", "canvasScaler.referenceResolution", s.referenceResolution, 1,
       100000);
  read(j, "match", "canvasScaler.match", s.matchWidthOrHeight, 0, 1);
  return s;
}

std::vector<ScriptSpec> readScripts(const json& j) {
  if (!j.is_array()) fail("scripts", "expected a list of {\"type\": ...} objects");
  std::vector<ScriptSpec> scripts;
  for (const json& entry : j) {
    requireObject(entry, "scripts");
    auto type = entry.find("type");
    if (type == entry.end() || !type->is_string() || type->get_ref<const std::string&>().empty())
      fail("scripts.type", "every script needs a type name");
    // Whatever else the entry holds is passed on as JSON text, unchecked here: {"type": "Blink",
    // "speed": 2} gives the type "Blink" and the properties {"speed":2}. The key is erased from a
    // copy, so `type` still points into the untouched entry below.
    json properties = entry;
    properties.erase("type");
    scripts.push_back({type->get<std::string>(), properties.dump()});
  }
  return scripts;
}

struct Parser {
  std::string_view file;
  std::string path;  // Object path of the object being read, for messages.

  Template object(const json& j, int depth) {
    if (!j.is_object()) fail("", "expected an object");
    // The root has depth 0, so an object at depth 64 is still accepted and one at 65 is refused.
    if (depth > kMaxDepth) fail("children", "nested more than 64 levels deep");
    Template t;
    t.file = std::string(file);
    auto name = j.find("name");
    if (name == j.end() || !name->is_string()) fail("name", "every object needs a name");
    t.name = name->get<std::string>();
    const std::size_t pathLength = path.size();
    // The path grows only once the name is known, so a child without a name is reported under its
    // parent's path. Later faults name this object, for example "Root/Panel".
    path += path.empty() ? t.name : "/" + t.name;
    onlyKeys(j,
             {"name", "active", "rect", "image", "text", "sprite", "button", "animator", "legacy",
              "particles", "canvasScaler", "scripts", "children", "music"},
             "");
    read(j, "active", "active", t.active);
    // A block's reader runs whenever its key is present, so a null block is an error and not the
    // same as leaving it out.
    if (auto it = j.find("rect"); it != j.end()) readRect(*it, t.rect);
    if (auto it = j.find("image"); it != j.end()) t.image = readImage(*it);
    if (auto it = j.find("text"); it != j.end()) t.text = readText(*it);
    if (auto it = j.find("sprite"); it != j.end()) t.sprite = readSprite(*it);
    if (auto it = j.find("button"); it != j.end()) t.button = readButton(*it);
    if (auto it = j.find("animator"); it != j.end()) t.animatorController = readAnimator(*it);
    if (auto it = j.find("legacy"); it != j.end()) t.legacyClips = readLegacy(*it);
    if (auto it = j.find("particles"); it != j.end()) t.particles = readParticles(*it);
    if (auto it = j.find("canvasScaler"); it != j.end()) t.canvasScaler = readScaler(*it);
    if (auto it = j.find("scripts"); it != j.end()) t.scripts = readScripts(*it);
    if (auto it = j.find("music"); it != j.end()) {
      // The music a scene plays stands on the object that stands for the scene.
      if (depth > 0) fail("music", "only a layout's root object has music");
      if (!it->is_string()) fail("music", "expected a sound name");
      t.music = it->get<std::string>();
    }
    if (auto it = j.find("children"); it != j.end()) {
      if (!it->is_array()) fail("children", "expected a list of objects");
      for (const json& child : *it) t.children.push_back(object(child, depth + 1));
    }
    // Restores the parent's path for the next sibling. A throw skips this line on purpose of the
    // message: `parseLayout` then finds the path of the object that failed.
    path.resize(pathLength);
    return t;
  }
};

}  // namespace

std::variant<Template, LayoutError> parseLayout(std::string_view text, std::string_view fileName) {
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::exception& e) {
    // nlohmann's message carries the line and column of the fault.
    std::string what = e.what();
    if (auto cut = what.find("] "); cut != std::string::npos) what = what.substr(cut + 2);
    return LayoutError{std::string(fileName) + ": " + what};
  }
  Parser parser{fileName, {}};
  // Only JsonReadError is caught here. The readers test a value's type before each `get`, which
  // keeps nlohmann's own type errors from arising, and a new reader must do the same.
  try {
    return parser.object(doc, 0);
  } catch (const JsonReadError& e) {
    std::string where = parser.path.empty() ? "(root)" : parser.path;
    return LayoutError{std::string(fileName) + ": " + where + ": " + e.what()};
  }
}

}  // namespace plat
