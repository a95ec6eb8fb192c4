/*
 * Translates key names into the snapshot's flags through one table. `foldKey` looks the name up
 * with `find` and sets the flag of its meaning, while `knownKey` and `knownKeyNames` answer from
 * the same table, so a key added there is known to all three. The flags for presses are only set
 * here, never cleared, so the snapshot's owner has to clear them between frames.
 */
#include "platform/Keys.h"

#include <array>

namespace plat {
namespace {

enum class Meaning { Tap, Back, Skip, SkipToggle, Hide, Auto, Backlog, LineUp, LineDown, Mute };

struct KeyMeaning {
  std::string_view name;  ///< As SDL names the key.
  Meaning meaning;
};

// Names are compared exactly, case included, so "h" finds nothing. Several names may share a
// meaning, as Space and Return do.
constexpr std::array kKeys{
    KeyMeaning{"Space", Meaning::Tap},        KeyMeaning{"Return", Meaning::Tap},
    KeyMeaning{"Keypad Enter", Meaning::Tap}, KeyMeaning{"PageDown", Meaning::Tap},
    KeyMeaning{"Escape", Meaning::Back},      KeyMeaning{"AC Back", Meaning::Back},
    KeyMeaning{"Left Ctrl", Meaning::Skip},   KeyMeaning{"Right Ctrl", Meaning::Skip},
    KeyMeaning{"Tab", Meaning::SkipToggle},   KeyMeaning{"H", Meaning::Hide},
    KeyMeaning{"A", Meaning::Auto},           KeyMeaning{"PageUp", Meaning::Backlog},
    KeyMeaning{"Up", Meaning::LineUp},        KeyMeaning{"Down", Meaning::LineDown},
    KeyMeaning{"M", Meaning::Mute},
};

const KeyMeaning* find(std::string_view name) {
  for (const KeyMeaning& key : kKeys)
    if (key.name == name) return &key;
  return nullptr;
}

}  // namespace

bool knownKey(std::string_view name) { return find(name) != nullptr; }

std::string knownKeyNames() {
  std::string names;
  for (const KeyMeaning& key : kKeys) {
    if (!names.empty()) names += ", ";
    names += "\"" + std::string(key.name) + "\"";
  }
  return names;
}

void foldKey(InputSnapshot& input, std::string_view name, KeyChange change) {
  const KeyMeaning* key = find(name);
  if (!key) return;
  // Ctrl counts while it is held; every other key acts once, on its press.
  if (key->meaning == Meaning::Skip) {
    // Hold sets the flag again, so it stays right even when the snapshot was rebuilt from nothing
    // for a new frame.
    input.skipKeyHeld = change != KeyChange::Release;
    return;
  }
  if (change != KeyChange::Press) return;
  switch (key->meaning) {
    case Meaning::Tap: input.tapKeyDown = true; break;
    case Meaning::Back: input.backKeyDown = true; break;
    case Meaning::SkipToggle: input.skipToggleKeyDown = true; break;
    case Meaning::Hide: input.hideKeyDown = true; break;
    case Meaning::Auto: input.autoKeyDown = true; break;
    case Meaning::Backlog: input.backlogKeyDown = true; break;
    case Meaning::LineUp: input.lineUpKeyDown = true; break;
    case Meaning::LineDown: input.lineDownKeyDown = true; break;
    case Meaning::Mute: input.muteKeyDown = true; break;
    // Not reached, since Skip returned above.
    case Meaning::Skip: break;
  }
}

}  // namespace plat
