/*
 * Changes, shows and stores a draft of the settings that stays apart from the current ones. `Step`
 * moves one value of the draft on per button action, `Shown` turns that value into coloured text,
 * and `Keep` writes the differences and copies the draft over the current settings. Until `Keep`
 * runs, nothing outside the draft changes.
 */
#include "menu/SettingsDraft.h"

#include <algorithm>
#include <iterator>

#include "scenario/GString.h"

namespace {

/// Milliseconds as seconds, without trailing zeros: 1500 is "1.5", 4000 is "4".
std::string Seconds(int ms) {
  std::string text = std::to_string(ms / 1000);
  if (const int rest = ms % 1000) {
    // Adding 1000 keeps the leading zeros: 1050 ms leaves 50, which becomes "1050", then "050",
    // then "05", so the result is "1.05". The rest is not 0 here, so the trimming stops at a
    // digit.
    std::string fraction = std::to_string(1000 + rest).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text;
}

/// The step after `value` in `steps` (ascending): a value written by hand between two steps goes
/// on to the next larger one, and the last step goes round to the first.
template <std::size_t N>
int NextStep(const int (&steps)[N], int value) {
  // With steps 0, 50 and 100, a value of 30 goes to 50, 50 to 100, and 100 or more to 0. The
  // search needs the steps sorted.
  const int* next = std::upper_bound(std::begin(steps), std::end(steps), value);
  return next == std::end(steps) ? steps[0] : *next;
}

/// The draft's volume that a volume button steps; nullptr for any other action.
template <class Volumes>
auto* VolumeOf(Volumes& volumes, int action) {
  // As a template it gives `Step` a pointer it can write through and `Shown`, which is const, a
  // read-only one.
  return action == kMusicVolumeAction   ? &volumes.music
         : action == kSoundVolumeAction ? &volumes.sound
         : action == kVoiceVolumeAction ? &volumes.voice
                                        : nullptr;
}

// Changes only the letters a to z, whatever the locale, which suits the label keys built from it.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return text;
}

}  // namespace

bool SettingsDraft::Step(int action) {
  switch (action) {
    case kTextSpeedAction: {
      const auto* const speeds = std::begin(plat::kTextSpeeds);
      const auto* at = std::find(speeds, std::end(plat::kTextSpeeds), draft_.textSpeed);
      // A speed that is not in the table starts again at the first entry, and the modulo takes the
      // last entry back to the first.
      const std::size_t next =
          at == std::end(plat::kTextSpeeds) ? 0 : (at - speeds + 1) % std::size(plat::kTextSpeeds);
      draft_.textSpeed = speeds[next];
      return true;
    }
    case kAutoDelayAction:
      draft_.autoDelayMs = NextStep(kAutoDelays, draft_.autoDelayMs);
      return true;
    case kFullscreenAction: draft_.fullscreen = !draft_.fullscreen; return true;
    case kMuteAction: draft_.volumes.mute = !draft_.volumes.mute; return true;
    default:
      if (int* volume = VolumeOf(draft_.volumes, action)) {
        *volume = NextStep(kVolumes, *volume);
        return true;
      }
      return false;
  }
}

std::optional<std::string> SettingsDraft::Shown(int action, const GString& labels) const {
  std::string value;
  switch (action) {
    case kTextSpeedAction:
      // A label that is not found leaves its part empty instead of failing.
      value = labels.Label("SET_" + Upper(draft_.textSpeed)).value_or("");
      break;
    case kAutoDelayAction:
      value = Seconds(draft_.autoDelayMs) + labels.Label("SET_SECONDS").value_or("");
      break;
    case kFullscreenAction:
      value = labels.Label(draft_.fullscreen ? "SET_ON" : "SET_OFF").value_or("");
      break;
    case kMuteAction:
      value = labels.Label(draft_.volumes.mute ? "SET_ON" : "SET_OFF").value_or("");
      break;
    default: {
      const int* volume = VolumeOf(draft_.volumes, action);
      if (!volume) return std::nullopt;
      value = std::to_string(*volume) + labels.Label("SET_PERCENT").value_or("");
      break;
    }
  }
  return "<color=navy>" + value + "</color>";
}

bool SettingsDraft::Keep(plat::Settings& current) const {
  // The changes go to the settings file in one write.
  plat::SettingValues changed;
  if (draft_.textSpeed != current.textSpeed) changed.emplace_back("text_speed", draft_.textSpeed);
  if (draft_.autoDelayMs != current.autoDelayMs)
    changed.emplace_back("auto_delay", std::to_string(draft_.autoDelayMs));
  // `was` refers into `current`, so all comparisons have to come before the assignment at the end.
  const plat::SoundVolumes& was = current.volumes;
  const plat::SoundVolumes& now = draft_.volumes;
  if (now.music != was.music) changed.emplace_back("music_volume", std::to_string(now.music));
  if (now.sound != was.sound) changed.emplace_back("sound_volume", std::to_string(now.sound));
  if (now.voice != was.voice) changed.emplace_back("voice_volume", std::to_string(now.voice));
  if (now.mute != was.mute) changed.emplace_back("mute", now.mute ? "true" : "false");
  // Worked out before `current` is overwritten, since afterwards both would be equal; the result
  // tells the caller whether the screen mode changed.
  const bool fullscreen = draft_.fullscreen != current.fullscreen;
  if (fullscreen) changed.emplace_back("fullscreen", draft_.fullscreen ? "true" : "false");
  if (!changed.empty()) plat::storeSettings(changed);
  current = draft_;
  return fullscreen;
}
