// Scenes and templates: loading layout resources and building their objects.
#include "platform/Layout.h"
#include "platform/Log.h"
#include "platform/Sound.h"
#include "platform/World.h"

namespace plat {

void World::loadScene(std::string name) { pendingScene_ = std::move(name); }

bool World::loadSceneNow(const std::string& name) {
  if (inFrame_) {
    // Objects of the current scene may be on the stack: the switch waits for the frame end.
    loadScene(name);
    return true;
  }
  const std::string resource = "scenes/" + name;
  auto templ = loadTemplate(resource);
  if (!templ) return false;
  unloadScene();
  sceneName_ = name;
  // A scene layout's root stands for the scene itself: its children become the scene roots.
  for (const Template& child : templ->children) build(child, nullptr);
  templates_.erase(resource);
  // The scene's own music, cross-fading from the last scene's; a scene without stops it. It is
  // told before the scene's load, which is the last event of a frame that loads a scene.
  if (std::string why; !sound_->music(templ->music.value_or(""), 1, why))
    logError(templ->file + ": music: " + why);
  if (sceneObserver_) sceneObserver_();
  return true;
}

std::shared_ptr<const Template> World::loadTemplate(std::string_view resourceName) {
  // New mounts may hold other layouts under the same names.
  if (templatesGeneration_ != resources_.generation()) {
    templates_.clear();
    templatesGeneration_ = resources_.generation();
  }
  if (auto it = templates_.find(resourceName); it != templates_.end()) return it->second;
  auto text = resources_.load(resourceName, ResourceKind::Json);
  if (!text) {
    logError("layout \"" + std::string(resourceName) + "\" not found");
    return nullptr;
  }
  const std::string file =
      resources_.resolve(resourceName, ResourceKind::Json).value_or(std::string(resourceName));
  auto parsed = parseLayout(*text, file);
  if (auto* error = std::get_if<LayoutError>(&parsed)) {
    logError(error->message);
    return nullptr;
  }
  auto templ = std::make_shared<const Template>(std::move(std::get<Template>(parsed)));
  templates_.emplace(std::string(resourceName), templ);
  return templ;
}

SceneObject& World::instantiate(const Template& templ, Vec3 localPosition, SceneObject* parent) {
  SceneObject& object = build(templ, parent);
  object.setLocalPosition(localPosition);
  return object;
}

namespace {

// The object path of `object` inside its layout, for error messages ("Canvas/Panel/Btn").
std::string pathOf(const SceneObject& object) {
  std::string path = object.name();
  for (const SceneObject* o = object.parent(); o; o = o->parent()) path = o->name() + "/" + path;
  return path;
}

}  // namespace

SceneObject& World::build(const Template& templ, SceneObject* parent) {
  SceneObject& o = createObject(templ.name, parent);
  o.setActive(templ.active);
  o.rect = templ.rect;
  if (templ.image) o.addImage() = *templ.image;
  if (templ.text) o.addText() = *templ.text;
  if (templ.sprite) o.addSprite() = *templ.sprite;
  if (templ.button) o.addButton().interactable = *templ.button;
  if (templ.animatorController) o.addAnimator().controllerName = *templ.animatorController;
  if (templ.legacyClips) o.addLegacyAnimation().clipNames = *templ.legacyClips;
  if (templ.particles) o.addParticles() = *templ.particles;
  if (templ.canvasScaler) o.addCanvasScaler() = *templ.canvasScaler;
  for (const ScriptSpec& script : templ.scripts) {
    const ScriptRegistry::Factory* factory = scripts_.find(script.type);
    if (!factory) {
      logError(templ.file + ": " + pathOf(o) + ": unknown script \"" + script.type + "\"");
      continue;
    }
    // A factory that refuses its properties has logged why; the place is said here.
    if (auto behaviour = (*factory)(script.propertiesJson)) o.addBehaviour(std::move(behaviour));
    else
      logError(templ.file + ": " + pathOf(o) + ": script \"" + script.type +
               "\" refused its properties");
  }
  for (const Template& child : templ.children) build(child, &o);
  return o;
}

}  // namespace plat
