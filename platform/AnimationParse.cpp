// Parsers of animator controllers and legacy clips.
#include <nlohmann/json.hpp>

#include "platform/Animation.h"
#include "platform/JsonRead.h"

namespace plat {
namespace {

using namespace jsonread;

constexpr float kMaxDuration = 3600;
constexpr float kFar = 1e6f;

// Names match exactly, case included. No return follows the last line, so `fail` has to leave by
// an exception; an empty name ends there like any unknown one.
TrackProperty propertyNamed(const std::string& name, std::string_view field) {
  if (name == "color") return TrackProperty::Color;
  if (name == "alpha") return TrackProperty::Alpha;
  if (name == "anchoredPosition") return TrackProperty::AnchoredPosition;
  if (name == "scale") return TrackProperty::Scale;
  if (name == "active") return TrackProperty::Active;
  fail(field, "expected color, alpha, anchoredPosition, scale or active");
}

// Packs the value of whichever property the track has into one Color, so a Keyframe needs a single
// value type. Channels the property does not use get fixed fillers: alpha 0.5 becomes {1, 1, 1,
// 0.5} and `active` true becomes {1, 0, 0, 1}.
Color keyValue(TrackProperty property, const json& v, std::string_view field) {
  switch (property) {
    case TrackProperty::Color: return asColor(v, field);
    case TrackProperty::Alpha: return {1, 1, 1, asNumber(v, field, 0, 1)};
    case TrackProperty::AnchoredPosition: {
      const Vec3 p = asVec(v, field, -kFar, kFar, 0);
      return {p.x, p.y, 0, 1};
    }
    case TrackProperty::Scale: {
      const Vec3 p = asVec(v, field, -kFar, kFar, 1);
      return {p.x, p.y, p.z, 1};
    }
    case TrackProperty::Active:
      if (!v.is_boolean()) fail(field, "expected true or false");
      return {v.get<bool>() ? 1.0f : 0.0f, 0, 0, 1};
  }
  return {};
}

// `duration` is the upper limit passed for key times; `where` is the track's place in the
// document, from which the field names in errors are built.
Track readTrack(const json& j, float duration, const std::string& where) {
  requireObject(j, where);
  onlyKeys(j, {"path", "property", "keys"}, where);
  Track track;
  read(j, "path", fieldName(where, "path"), track.path);
  std::string property;
  read(j, "property", fieldName(where, "property"), property);
  // Settled before the keys are read, because `keyValue` interprets each value by property.
  track.property = propertyNamed(property, fieldName(where, "property"));
  const std::string keysField = fieldName(where, "keys");
  auto keys = j.find("keys");
  // An absent, non-list or empty `keys` fails here, which keeps the rule that a track has at least
  // one key.
  if (keys == j.end() || !keys->is_array() || keys->empty())
    fail(keysField, "expected a list of [time, value]");
  for (const json& key : *keys) {
    if (!key.is_array() || key.size() != 2) fail(keysField, "expected a list of [time, value]");
    const float time = asNumber(key[0], keysField, 0, duration);
    // Equal times pass: keys at 0, 0.5 and 0.5 are accepted, while 0.5 followed by 0.4 fails.
    if (!track.keys.empty() && time < track.keys.back().time)
      fail(keysField, "times must not go backwards");
    track.keys.push_back({time, keyValue(track.property, key[1], keysField)});
  }
  return track;
}

// Shared by both parsers. `where` is "states.Name" for a controller's state and empty for a legacy
// clip, whose fields sit at the top of the document.
AnimationClip readClip(const json& j, std::string name, const std::string& where) {
  requireObject(j, where);
  onlyKeys(j, {"duration", "loop", "tracks"}, where);
  AnimationClip clip;
  clip.name = std::move(name);
  // Has to come before the tracks, since `readTrack` checks key times against it.
  read(j, "duration", fieldName(where, "duration"), clip.duration, 0, kMaxDuration);
  read(j, "loop", fieldName(where, "loop"), clip.loop);
  auto tracks = j.find("tracks");
  // Tracks are optional: without them the clip keeps its duration and loop flag and animates
  // nothing.
  if (tracks == j.end()) return clip;
  if (!tracks->is_array()) fail(fieldName(where, "tracks"), "expected a list of tracks");
  // The index goes into the error path: the first track of state "Idle" is
  // "states.Idle.tracks[0]", that of a legacy clip plain "tracks[0]".
  for (std::size_t i = 0; i < tracks->size(); ++i)
    clip.tracks.push_back(
        readTrack((*tracks)[i], clip.duration,
                  where + (where.empty() ? "" : ".") + "tracks[" + std::to_string(i) + "]"));
  return clip;
}

// Runs `body` on the parsed document and turns JSON and field errors into an AnimationError that
// starts with the file name. The readers above can therefore just throw, and a half-built result
// is discarded.
template <class T, class F>
std::variant<T, AnimationError> parseWith(std::string_view text, std::string_view fileName,
                                          F&& body) {
  try {
    return body(json::parse(text));
  } catch (const json::exception& e) {
    std::string what = e.what();
    // The JSON library starts its messages with a bracketed exception id; only the text after "] "
    // is kept. A message without that mark stays whole.
    if (auto cut = what.find("] "); cut != std::string::npos) what = what.substr(cut + 2);
    return AnimationError{std::string(fileName) + ": " + what};
  } catch (const JsonReadError& e) {
    return AnimationError{std::string(fileName) + ": " + e.what()};
  }
}

}  // namespace

// Linear search for an exact name. The pointer leads into `states`, so it must not outlive the
// controller or a change to that vector.
const AnimationClip* AnimatorController::find(std::string_view name) const {
  for (const auto& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

std::variant<AnimatorController, AnimationError> parseAnimatorController(
    std::string_view text, std::string_view fileName) {
  return parseWith<AnimatorController>(text, fileName, [](const json& doc) {
    requireObject(doc, "controller");
    onlyKeys(doc, {"default", "states"}, "");
    AnimatorController controller;
    read(doc, "default", "default", controller.defaultState);
    auto states = doc.find("states");
    if (states == doc.end() || !states->is_object())
      fail("states", "expected an object of named states");
    for (auto it = states->begin(); it != states->end(); ++it)
      controller.states.push_back(readClip(it.value(), it.key(), "states." + it.key()));
    // Checked only once every state is read, as the default may name any of them. An empty default
    // skips the check.
    if (!controller.defaultState.empty() && !controller.find(controller.defaultState))
      fail("default", "names no state");
    return controller;
  });
}

std::variant<AnimationClip, AnimationError> parseAnimationClip(std::string_view text,
                                                               std::string_view fileName,
                                                               std::string clipName) {
  return parseWith<AnimationClip>(text, fileName,
                                  [&](const json& doc) { return readClip(doc, clipName, ""); });
}

}  // namespace plat
