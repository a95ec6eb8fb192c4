/*
 * Keeps what each channel plays apart from the device, so the observer hears the same starts
 * whether or not one is open. A play call loads the file, opens the device if needed, starts the
 * sound and only then changes the state and reports it. Stops and settings reach a device that is
 * already open but never open one. The per-frame poll finds the effects and voice that ended by
 * themselves and closes the device after enough silence.
 */
#include "platform/Sound.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/Resources.h"

namespace plat {

const char* channelName(SoundChannel channel) {
  switch (channel) {
    case SoundChannel::Music: return "music";
    case SoundChannel::Sound: return "sound";
    case SoundChannel::Voice: return "voice";
  }
  return "";
}

Sound::Sound(Resources& resources) : resources_(resources) {}

Sound::~Sound() = default;

SoundDevice* Sound::device() {
  // A failed opening is remembered and not tried again, while a device closed by `poll` or
  // `stopAll` is reopened here by the next sound.
  if (device_ || noDevice_) return device_.get();
  std::string why = "no sound device in this build";
  if (opener_) device_ = opener_(why);
  if (!device_) {
    // A server or CI has no sound card: the game goes on silently, as it would with the mute.
    noDevice_ = true;
    logDiagnostic("sound: " + why + "; playing silently");
    return nullptr;
  }
  // Volume and focus changes made while no device was open reached only the fields, so a new
  // device is given both here.
  device_->setVolumes(volumes_);
  if (!focused_) device_->pause(true);
  return device_.get();
}

const SoundFile* Sound::load(const std::string& name, std::string& why) {
  auto file = resources_.resolve(kFolder + name, ResourceKind::Sound);
  auto bytes = file ? resources_.loadFile(*file) : std::nullopt;
  if (!bytes) {
    why = "no sound \"" + std::string(kFolder) + name + "\" (.ogg, .opus or .wav)";
    return nullptr;
  }
  // There is one slot for all channels: the pointer returned by an earlier load shows this sound
  // from now on, so use it before loading again.
  file_ = {std::move(*file), std::move(*bytes)};
  return &file_;
}

bool Sound::undecodable(const std::string& name, std::string& why) {
  why = "sound \"" + std::string(kFolder) + name + "\": " + why;
  return false;
}

void Sound::tell(SoundChannel channel, const std::string& name, bool on) {
  if (observer_) observer_(channel, name, on);
}

bool Sound::music(const std::string& name, float fadeSeconds, std::string& why) {
  // Also covers stopping when no music plays, as both names are then empty.
  if (name == music_) return true;
  // Seconds become whole milliseconds, 1.5 giving 1500; a negative, infinite or NaN fade becomes
  // 0, an immediate change.
  const int fadeMs =
      std::isfinite(fadeSeconds) && fadeSeconds > 0 ? static_cast<int>(fadeSeconds * 1000) : 0;
  if (name.empty()) {
    if (SoundDevice* d = device_.get()) d->stopMusic(fadeMs);
    tell(SoundChannel::Music, music_, false);
    music_.clear();
    // After a 2 second fade the count starts at -2, so `poll` closes the device after 5 silent
    // seconds instead of 3.
    silentSeconds_ = -static_cast<float>(fadeMs) / 1000;  // The fade-out plays before the close.
    return true;
  }
  const SoundFile* file = load(name, why);
  if (!file) return false;
  // The device is tried before any state changes, so on failure the old name stays current and
  // nothing is reported.
  if (SoundDevice* d = device(); d && !d->playMusic(*file, fadeMs, why))
    return undecodable(name, why);
  if (!music_.empty()) tell(SoundChannel::Music, music_, false);
  music_ = name;
  silentSeconds_ = 0;
  tell(SoundChannel::Music, music_, true);
  return true;
}

bool Sound::effect(const std::string& name, std::string& why) {
  const SoundFile* file = load(name, why);
  if (!file) return false;
  SoundDevice* d = device();
  // An id of -1 means either no device or a failed start; `d` tells them apart, and only the
  // second is an error.
  const int id = d ? d->playEffect(*file, why) : -1;
  if (d && id < 0) return undecodable(name, why);
  silentSeconds_ = 0;
  tell(SoundChannel::Sound, name, true);
  if (id >= 0) effects_[id] = name;
  else tell(SoundChannel::Sound, name, false);  // Nothing plays it: it is over at once.
  return true;
}

bool Sound::voice(const std::string& name, std::string& why) {
  const SoundFile* file = load(name, why);
  if (!file) return false;
  SoundDevice* d = device();
  if (d && !d->playVoice(*file, why)) return undecodable(name, why);
  if (!voice_.empty()) tell(SoundChannel::Voice, voice_, false);
  voice_ = name;
  silentSeconds_ = 0;
  tell(SoundChannel::Voice, voice_, true);
  return true;
}

void Sound::stopVoice() {
  if (voice_.empty()) return;
  if (SoundDevice* d = device_.get()) d->stopVoice();
  tell(SoundChannel::Voice, voice_, false);
  voice_.clear();
}

void Sound::setVolumes(const SoundVolumes& volumes) {
  volumes_ = volumes;
  if (SoundDevice* d = device_.get()) d->setVolumes(volumes_);
}

void Sound::toggleMute() {
  SoundVolumes v = volumes_;
  v.mute = !v.mute;
  setVolumes(v);
  logDiagnostic(v.mute ? "sound: muted" : "sound: mute off");
  if (muteObserver_) muteObserver_(v.mute);
}

void Sound::setFocus(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  // Without a device the field alone changes, and `device` applies it on opening.
  if (SoundDevice* d = device_.get()) d->pause(!focused);
}

void Sound::stopAll() {
  std::string why;
  music("", 0, why);
  stopVoice();
  // The effects are reported from the map, without asking the device whether they still play,
  // since it is closed next.
  for (const auto& [id, name] : effects_) tell(SoundChannel::Sound, name, false);
  effects_.clear();
  device_.reset();
}

bool Sound::silentNow() const { return music_.empty() && voice_.empty() && effects_.empty(); }

void Sound::poll(float dt) {
  SoundDevice* d = device_.get();
  if (!d) return;
  d->update();
  for (auto it = effects_.begin(); it != effects_.end();) {
    if (d->effectPlaying(it->first)) {
      ++it;
      continue;
    }
    // The name is copied because erasing destroys the string, and the entry is gone before the
    // observer is called.
    const std::string name = it->second;
    it = effects_.erase(it);
    tell(SoundChannel::Sound, name, false);
  }
  if (!voice_.empty() && !d->voicePlaying()) {
    const std::string name = voice_;
    voice_.clear();
    tell(SoundChannel::Voice, name, false);
  }
  if (!silentNow()) {
    // Sound resets a positive count to 0 but leaves a negative one: 1.5 becomes 0, while -2 stays
    // -2.
    silentSeconds_ = std::min(silentSeconds_, 0.0f);  // a fade-out still to come is kept
    return;
  }
  // The device's mixing thread wakes many times a second even for silence: close it.
  silentSeconds_ += dt;
  if (silentSeconds_ >= kIdleCloseSeconds) {
    device_.reset();
    silentSeconds_ = 0;
  }
}

}  // namespace plat
