#include "menu/SettingsDraft.h"

#include <algorithm>
#include <iterator>

#include "scenario/GString.h"

namespace {

/// Milliseconds as seconds, without trailing zeros: 1500 is "1.5", 4000 is "4".
std::string Seconds(int ms) {
  std::string text = std::to_string(ms / 1000);
  if (const int rest = ms % 1000) {
    std::string fraction = std::to_string(1000 + rest).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text;
}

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
      const std::size_t next =
          at == std::end(plat::kTextSpeeds) ? 0 : (at - speeds + 1) % std::size(plat::kTextSpeeds);
      draft_.textSpeed = speeds[next];
      return true;
    }
    case kAutoDelayAction: {
      // A delay written by hand between two steps goes on to the next longer one.
      const int* next =
          std::upper_bound(std::begin(kAutoDelays), std::end(kAutoDelays), draft_.autoDelayMs);
      draft_.autoDelayMs = next == std::end(kAutoDelays) ? kAutoDelays[0] : *next;
      return true;
    }
    case kFullscreenAction: draft_.fullscreen = !draft_.fullscreen; return true;
    default: return false;
  }
}

std::optional<std::string> SettingsDraft::Shown(int action, const GString& labels) const {
  std::string value;
  switch (action) {
    case kTextSpeedAction:
      value = labels.Label("SET_" + Upper(draft_.textSpeed)).value_or("");
      break;
    case kAutoDelayAction:
      value = Seconds(draft_.autoDelayMs) + labels.Label("SET_SECONDS").value_or("");
      break;
    case kFullscreenAction:
      value = labels.Label(draft_.fullscreen ? "SET_ON" : "SET_OFF").value_or("");
      break;
    default: return std::nullopt;
  }
  return "<color=navy>" + value + "</color>";
}

bool SettingsDraft::Keep(plat::Settings& current) const {
  if (draft_.textSpeed != current.textSpeed) plat::storeSetting("text_speed", draft_.textSpeed);
  if (draft_.autoDelayMs != current.autoDelayMs)
    plat::storeSetting("auto_delay", std::to_string(draft_.autoDelayMs));
  const bool fullscreen = draft_.fullscreen != current.fullscreen;
  if (fullscreen) plat::storeSetting("fullscreen", draft_.fullscreen ? "true" : "false");
  current = draft_;
  return fullscreen;
}
