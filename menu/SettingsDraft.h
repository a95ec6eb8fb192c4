#pragma once
// The settings page's draft: what its buttons change before OK keeps it or Cancel drops it.
//
// Each setting is a button that steps through its values; the page shows the value after the
// button's own label, named by the label table ("SET_…" keys) in the page's language. OK writes
// the values that changed to the settings file and into the player's settings. The menu plays
// the draft's volumes while the page is open, so the player hears a change before keeping it.
// Main thread only.

#include <optional>
#include <string>

#include "platform/Settings.h"

class GString;

/// Menu actions of the settings page's buttons.
inline constexpr int kTextSpeedAction = 40;
inline constexpr int kAutoDelayAction = 41;
inline constexpr int kFullscreenAction = 42;
/// The music, effects and voice volumes and the mute: heard at once while the page is open.
inline constexpr int kMusicVolumeAction = 47;
inline constexpr int kSoundVolumeAction = 48;
inline constexpr int kVoiceVolumeAction = 49;
inline constexpr int kMuteAction = 50;

class SettingsDraft {
 public:
  /// Starts over from the settings the player runs with.
  void Begin(const plat::Settings& current) { draft_ = current; }
  /// Steps the setting of a settings button to its next value; false for any other action.
  bool Step(int action);
  /// What a settings button shows after its label; nothing for any other action.
  std::optional<std::string> Shown(int action, const GString& labels) const;
  /// Writes what changed from `current` to the settings file and into `current`; true when the
  /// fullscreen choice changed.
  bool Keep(plat::Settings& current) const;
  /// The volumes as the page has them: what the player hears while it is open.
  const plat::SoundVolumes& Volumes() const { return draft_.volumes; }

  /// The auto-forward delays the button steps through, in milliseconds.
  static constexpr int kAutoDelays[] = {500, 1000, 1500, 2500, 4000};
  /// The volumes, in percent, that the volume buttons step through.
  static constexpr int kVolumes[] = {0, 25, 50, 75, 100};

 private:
  plat::Settings draft_;
};
