// The sound channels over a device that records what it is asked: starts and stops reported
// once each, the music that plays kept on a missing sound, the device opened at the first sound
// and closed after a silence, volumes and the focus passed on, and a run without a device that
// reports the same starts and stops.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/Keys.h"
#include "platform/Resources.h"
#include "platform/Sound.h"
#include "platform/World.h"

namespace {

struct Calls {
  std::vector<std::string> log;
  std::vector<std::string> files;  ///< The file names the device was handed, in order.
  int opened = 0;
  bool effectsEnd = false;  ///< Every effect has ended by the next poll.
  bool voiceEnds = false;
  plat::SoundVolumes volumes;
  bool paused = false;
};

class FakeDevice final : public plat::SoundDevice {
 public:
  explicit FakeDevice(Calls& c) : c_(c) {}
  ~FakeDevice() override { c_.log.push_back("close"); }
  bool playMusic(const plat::SoundFile& file, int fadeMs, std::string& why) override {
    const std::string& bytes = file.bytes;
    c_.files.push_back(file.name);
    if (bytes == "bad") return (why = "not a sound", false);
    c_.log.push_back("music " + bytes + " " + std::to_string(fadeMs));
    return true;
  }
  void stopMusic(int fadeMs) override { c_.log.push_back("stop " + std::to_string(fadeMs)); }
  int playEffect(const plat::SoundFile& file, std::string&) override {
    c_.files.push_back(file.name);
    c_.log.push_back("effect " + file.bytes);
    return next_++;
  }
  bool effectPlaying(int) override { return !c_.effectsEnd; }
  bool playVoice(const plat::SoundFile& file, std::string&) override {
    c_.files.push_back(file.name);
    c_.log.push_back("voice " + file.bytes);
    return true;
  }
  void stopVoice() override { c_.log.push_back("voice off"); }
  bool voicePlaying() override { return !c_.voiceEnds; }
  void setVolumes(const plat::SoundVolumes& v) override { c_.volumes = v; }
  void pause(bool paused) override { c_.paused = paused; }

 private:
  Calls& c_;
  int next_ = 0;
};

struct SoundWorld {
  // The device the sound holds writes into `calls` until the sound ends.
  Calls calls;
  std::vector<std::string> events;
  plat::Resources resources;
  plat::Sound sound{resources};

  explicit SoundWorld(bool device = true) {
    // A sound's bytes are its name, so the device's log says which one it was asked to play.
    for (const char* name : {"dawn", "dusk", "bell", "door", "hello", "bye", "bad"})
      resources.putFile(std::string("lumoxSnd/") + name + ".ogg", name);
    if (device)
      sound.setDeviceOpener([this](std::string&) {
        ++calls.opened;
        return std::make_unique<FakeDevice>(calls);
      });
    sound.setObserver([this](plat::SoundChannel c, const std::string& name, bool on) {
      events.push_back(std::string(plat::channelName(c)) + " " + name + (on ? " on" : " off"));
    });
  }
  std::string Play(const std::string& channel, const std::string& name, float fade = 1) {
    std::string why;
    const bool ok = channel == "music"   ? sound.music(name, fade, why)
                    : channel == "sound" ? sound.effect(name, why)
                                         : sound.voice(name, why);
    return ok ? "" : why;
  }
};

using Strings = std::vector<std::string>;

TEST(Sound, MusicCrossFadesStopsAndIsNotRestartedByTheSameCommand) {
  SoundWorld w;
  EXPECT_EQ(w.calls.opened, 0);  // nothing opened before the first sound
  EXPECT_EQ(w.Play("music", "dawn"), "");
  EXPECT_EQ(w.Play("music", "dawn"), "");  // already playing: goes on
  EXPECT_EQ(w.Play("music", "dusk", 2.5f), "");
  EXPECT_EQ(w.Play("music", "", 0.5f), "");
  EXPECT_EQ(w.Play("music", ""), "");  // nothing plays: nothing to stop
  EXPECT_EQ(w.calls.opened, 1);
  EXPECT_EQ(w.calls.log, (Strings{"music dawn 1000", "music dusk 2500", "stop 500"}));
  // The device is handed the file found, by which a page fetches a sound it was not given.
  EXPECT_EQ(w.calls.files, (Strings{"lumoxSnd/dawn.ogg", "lumoxSnd/dusk.ogg"}));
  EXPECT_EQ(w.events,
            (Strings{"music dawn on", "music dawn off", "music dusk on", "music dusk off"}));
  EXPECT_EQ(w.sound.currentMusic(), "");
}

TEST(Sound, AMissingOrUndecodableSoundIsAnErrorAndTheMusicGoesOn) {
  SoundWorld w;
  w.Play("music", "dawn");
  EXPECT_EQ(w.Play("music", "nowhere"), "no sound \"lumoxSnd/nowhere\" (.ogg, .opus or .wav)");
  EXPECT_EQ(w.Play("music", "bad"), "sound \"lumoxSnd/bad\": not a sound");
  EXPECT_EQ(w.Play("sound", "nowhere").empty(), false);
  EXPECT_EQ(w.Play("voice", "nowhere").empty(), false);
  EXPECT_EQ(w.sound.currentMusic(), "dawn");
  EXPECT_EQ(w.events, Strings{"music dawn on"});
}

TEST(Sound, EffectsOverlapAndEndByThemselvesAVoiceEndsAtTheNextOrWhenStopped) {
  SoundWorld w;
  w.Play("music", "dawn");
  w.Play("sound", "bell");
  w.Play("sound", "door");
  w.Play("voice", "hello");
  w.Play("voice", "bye");  // the new voice stops the old
  w.sound.poll(0.02f);     // all still playing
  w.calls.effectsEnd = true;
  w.sound.poll(0.02f);
  w.sound.stopVoice();
  w.sound.stopVoice();  // stopped already
  EXPECT_EQ(w.events, (Strings{"music dawn on", "sound bell on", "sound door on", "voice hello on",
                               "voice hello off", "voice bye on", "sound bell off",
                               "sound door off", "voice bye off"}));
  // A voice that ends by itself is over too.
  w.Play("voice", "hello");
  w.calls.voiceEnds = true;
  w.sound.poll(0.02f);
  EXPECT_EQ(w.events.back(), "voice hello off");
}

TEST(Sound, WhatStillPlaysWhenTheRunEndsIsReportedStopped) {
  SoundWorld w;
  for (const char* channelAndName : {"music dawn", "sound bell", "sound door", "voice hello"}) {
    const std::string both = channelAndName;
    w.Play(both.substr(0, 5), both.substr(6));
  }
  w.sound.poll(0.02f);  // all still playing
  w.sound.stopAll();
  w.sound.stopAll();  // nothing left
  EXPECT_EQ(w.events,
            (Strings{"music dawn on", "sound bell on", "sound door on", "voice hello on",
                     "music dawn off", "voice hello off", "sound bell off", "sound door off"}));
  EXPECT_EQ(w.calls.log.back(), "close");
  EXPECT_FALSE(w.sound.deviceOpen());
}

TEST(Sound, TheDeviceClosesAfterASilenceAndOpensAgainForTheNextSound) {
  SoundWorld w;
  w.Play("music", "dawn");
  w.Play("music", "", 2);
  // The fade-out is heard before the silence counts.
  for (float t = 0; t < 2 + plat::Sound::kIdleCloseSeconds - 0.1f; t += 0.05f) w.sound.poll(0.05f);
  EXPECT_TRUE(w.sound.deviceOpen());
  for (int k = 0; k < 4; ++k) w.sound.poll(0.05f);
  EXPECT_FALSE(w.sound.deviceOpen());
  EXPECT_EQ(w.calls.log.back(), "close");
  w.Play("sound", "bell");
  EXPECT_EQ(w.calls.opened, 2);
}

TEST(Sound, VolumesMuteAndFocusReachTheDeviceOpenedLater) {
  SoundWorld w;
  bool stored = false;
  w.sound.setMuteObserver([&](bool mute) { stored = mute; });
  w.sound.setVolumes({30, 60, 90, false});
  w.sound.setFocus(false);
  w.sound.toggleMute();
  EXPECT_TRUE(stored);
  w.Play("sound", "bell");  // opens the device now
  EXPECT_EQ(w.calls.volumes, (plat::SoundVolumes{30, 60, 90, true}));
  EXPECT_TRUE(w.calls.paused);
  w.sound.setFocus(true);
  w.sound.toggleMute();
  EXPECT_FALSE(w.calls.paused);
  EXPECT_FALSE(w.calls.volumes.mute);
  EXPECT_FALSE(stored);
}

TEST(Sound, TheMuteKeyTogglesTheMuteAndTheLostFocusHoldsTheSound) {
  Calls calls;  // outlives the world, whose sound holds the device
  plat::Resources resources;
  plat::World world(resources);
  std::vector<bool> kept;
  world.sound().setMuteObserver([&](bool mute) { kept.push_back(mute); });
  plat::InputSnapshot input;
  plat::foldKey(input, "M", plat::KeyChange::Press);  // as a window or a {"key":"M"} step
  EXPECT_TRUE(input.muteKeyDown);
  world.runFrame(0.02f, input);
  EXPECT_TRUE(world.sound().volumes().mute);
  world.runFrame(0.02f, {});  // a key held down is one press
  world.runFrame(0.02f, input);
  EXPECT_EQ(kept, (std::vector<bool>{true, false}));

  world.sound().setDeviceOpener([&](std::string&) { return std::make_unique<FakeDevice>(calls); });
  resources.putFile("lumoxSnd/dawn.ogg", "dawn");
  std::string why;
  ASSERT_TRUE(world.sound().music("dawn", 1, why));
  world.setFocus(false);
  EXPECT_TRUE(calls.paused);
  world.setFocus(true);
  EXPECT_FALSE(calls.paused);
}

TEST(Sound, WithoutADeviceEveryStartAndStopIsStillReported) {
  SoundWorld w(false);
  w.Play("music", "dawn");
  w.Play("sound", "bell");
  w.Play("voice", "hello");
  w.sound.stopVoice();
  w.Play("music", "");
  EXPECT_FALSE(w.sound.deviceOpen());
  EXPECT_EQ(w.events, (Strings{"music dawn on", "sound bell on", "sound bell off", "voice hello on",
                               "voice hello off", "music dawn off"}));
}

TEST(Sound, ADeviceThatCannotOpenIsTriedOnce) {
  SoundWorld w(false);
  int tries = 0;
  w.sound.setDeviceOpener([&](std::string& why) -> std::unique_ptr<plat::SoundDevice> {
    ++tries;
    why = "no audio device";
    return nullptr;
  });
  w.Play("music", "dawn");
  w.Play("sound", "bell");
  EXPECT_EQ(tries, 1);
  EXPECT_EQ(w.sound.currentMusic(), "dawn");
}

}  // namespace
