#pragma once
// Layouts: the JSON object trees that scenes ("scenes/<Name>") and templates ("Prefabs/<Name>")
// are made of (schema in assets/README.md).
//
// `parseLayout` is pure: it validates the whole tree and either returns it or one error naming
// the file and the object path ("scenes/Game.json: Canvas/Bg: image.color: ..."). Nothing is
// built from a layout that failed. `World` instantiates the parsed tree.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Scene.h"

namespace plat {

/// A script component named in a layout, with its properties as serialised JSON.
struct ScriptSpec {
  std::string type;
  std::string propertiesJson;
};

/// One object of a layout and its subtree, as parsed (no handlers, no live state).
struct Template {
  std::string name;
  bool active = true;
  RectTransform rect;
  std::optional<Image> image;
  std::optional<Text> text;
  std::optional<SpriteRenderer> sprite;
  std::optional<bool> button;  ///< Present with a button; the value is `interactable`.
  std::optional<std::string> animatorController;
  std::optional<std::vector<std::string>> legacyClips;
  std::optional<ParticleSystem> particles;
  std::optional<CanvasScaler> canvasScaler;
  std::vector<ScriptSpec> scripts;
  /// The root of a scene: the music it plays ("lumoxSnd/NAME"); "" or none stops the music.
  std::optional<std::string> music;
  std::vector<Template> children;
  std::string file;  ///< The layout file the tree came from (set on the root and every child).
};

struct LayoutError {
  std::string message;  ///< "file: object/path: what is wrong".
};

/// Parses and validates a layout; `fileName` only names the file in the error.
std::variant<Template, LayoutError> parseLayout(std::string_view json, std::string_view fileName);

}  // namespace plat
