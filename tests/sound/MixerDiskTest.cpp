// The SDL2_mixer device heard through SDL's "disk" audio driver, which writes what would be
// played to a file at the pace of a sound card: tones of known pitch go in, and the file shows
// each where and how loud it should be. The driver runs on the clock, so the windows looked at
// keep a margin from every change.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "platform/Resources.h"
#include "platform/Sound.h"
#include "platform/sdl/MixerDevice.h"
#include "tests/common/ToneWav.h"

namespace {

constexpr int kRate = kstest::kToneRate;
using kstest::ToneWav;

/// What the disk driver wrote: the left channel of 44.1 kHz 16-bit stereo, as -1..1.
class Heard {
 public:
  explicit Heard(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
      const auto lo = static_cast<unsigned char>(bytes[i]);
      const auto hi = static_cast<unsigned char>(bytes[i + 1]);
      left_.push_back(static_cast<std::int16_t>(lo | (hi << 8)) / 32768.0);
    }
  }
  double seconds() const { return static_cast<double>(left_.size()) / kRate; }
  /// The amplitude of the `hz` component between two times (a single-bin Fourier sum).
  double Tone(double from, double to, double hz) const {
    const auto [a, b] = Span(from, to);
    double re = 0, im = 0;
    for (std::size_t i = a; i < b; ++i) {
      const double phase = 2 * std::numbers::pi * hz * static_cast<double>(i) / kRate;
      re += left_[i] * std::cos(phase);
      im += left_[i] * std::sin(phase);
    }
    return b > a ? 2 * std::hypot(re, im) / static_cast<double>(b - a) : 0;
  }
  double Peak(double from, double to) const {
    const auto [a, b] = Span(from, to);
    double peak = 0;
    for (std::size_t i = a; i < b; ++i) peak = std::max(peak, std::abs(left_[i]));
    return peak;
  }

 private:
  std::pair<std::size_t, std::size_t> Span(double from, double to) const {
    const auto at = [&](double t) {
      return std::min(left_.size(), static_cast<std::size_t>(std::max(0.0, t) * kRate));
    };
    return {at(from), at(to)};
  }
  std::vector<double> left_;
};

/// A sound over the mixer device writing into a file of its own.
struct DiskSound {
  std::filesystem::path file = std::filesystem::temp_directory_path() /
                               ("ks_disk_audio_" + std::to_string(::getpid()) + ".raw");
  plat::Resources resources;
  plat::Sound sound{resources};

  DiskSound() {
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    resources.putFile("lumoxSnd/a440.wav", ToneWav(440, 1.0));
    resources.putFile("lumoxSnd/a880.wav", ToneWav(880, 1.0));
    resources.putFile("lumoxSnd/bell.wav", ToneWav(1760, 0.4));
    resources.putFile("lumoxSnd/voice.wav", ToneWav(660, 3.0));
    sound.setDeviceOpener(plat::openMixerDevice);
  }
  ~DiskSound() { std::filesystem::remove(file); }
  /// Lets `seconds` pass on the clock in frames of 10 ms, as the player's frames poll the sound.
  void Wait(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      sound.poll(0.01f);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  void Play(const std::string& channel, const std::string& name, float fade = 0) {
    std::string why;
    const bool ok = channel == "music"   ? sound.music(name, fade, why)
                    : channel == "sound" ? sound.effect(name, why)
                                         : sound.voice(name, why);
    ASSERT_TRUE(ok) << why;
    ASSERT_TRUE(sound.deviceOpen()) << "no disk audio device";
  }
  /// Closes the device (which ends the file) and reads what it wrote.
  Heard Close() {
    std::string why;
    sound.music("", 0, why);
    for (int k = 0; k < 100 && sound.deviceOpen(); ++k) sound.poll(plat::Sound::kIdleCloseSeconds);
    return Heard(file);
  }
};

// A tone at 0.3 of full scale shows as about 0.3; one that is absent as almost nothing.
constexpr double kPresent = 0.2;
constexpr double kAbsent = 0.02;

TEST(MixerDisk, MusicStartsLoopsCrossFadesAndStops) {
  DiskSound d;
  d.Play("music", "a440");
  d.Wait(1.5);  // longer than the sound: it loops
  d.Play("music", "a880", 0.6f);
  d.Wait(1.2);
  std::string why;
  d.sound.music("", 0, why);
  d.Wait(0.5);
  const Heard h = d.Close();
  ASSERT_GT(h.seconds(), 3.0);
  EXPECT_GT(h.Tone(0.1, 0.9, 440), kPresent);
  EXPECT_GT(h.Tone(1.05, 1.4, 440), kPresent);  // the second time round
  EXPECT_LT(h.Tone(0.1, 1.4, 880), kAbsent);
  // Halfway through the cross-fade both are heard, each below its full level.
  const double a = h.Tone(1.7, 1.9, 440), b = h.Tone(1.7, 1.9, 880);
  EXPECT_GT(a, 0.03);
  EXPECT_GT(b, 0.03);
  EXPECT_LT(a, 0.28);
  EXPECT_LT(b, 0.28);
  EXPECT_GT(h.Tone(2.3, 2.6, 880), kPresent);
  EXPECT_LT(h.Tone(2.3, 2.6, 440), kAbsent);
  EXPECT_LT(h.Peak(2.95, h.seconds()), 0.01);  // stopped
}

TEST(MixerDisk, AnEffectOverlapsTheMusicAndEndsByItself) {
  DiskSound d;
  d.Play("music", "a440");
  d.Wait(0.4);
  d.Play("sound", "bell");
  d.Wait(0.9);
  d.sound.poll(0.02f);
  const Heard h = d.Close();
  EXPECT_LT(h.Tone(0.05, 0.35, 1760), kAbsent);
  EXPECT_GT(h.Tone(0.5, 0.75, 1760), kPresent);
  EXPECT_GT(h.Tone(0.5, 0.75, 440), kPresent);  // the music goes on under the effect
  EXPECT_LT(h.Tone(0.95, 1.25, 1760), kAbsent);
  EXPECT_GT(h.Tone(0.95, 1.25, 440), kPresent);
}

TEST(MixerDisk, AVoiceStopsWhenStoppedAndHoldsWhileTheWindowHasNoFocus) {
  DiskSound d;
  d.Play("voice", "voice");
  d.Wait(0.5);
  d.sound.setFocus(false);
  d.Wait(0.5);
  d.sound.setFocus(true);
  d.Wait(0.5);
  d.sound.stopVoice();
  d.Wait(0.4);
  const Heard h = d.Close();
  EXPECT_GT(h.Tone(0.1, 0.4, 660), kPresent);
  EXPECT_LT(h.Peak(0.6, 0.9), 0.01);  // paused
  EXPECT_GT(h.Tone(1.1, 1.4, 660), kPresent);
  EXPECT_LT(h.Peak(1.6, h.seconds()), 0.01);  // stopped
}

TEST(MixerDisk, VolumesScaleTheOutputAndTheMuteSilencesIt) {
  DiskSound d;
  d.Play("music", "a440");
  d.Wait(0.6);
  d.sound.setVolumes({50, 100, 100, false});
  d.Wait(0.6);
  d.sound.setVolumes({50, 100, 100, true});
  d.Wait(0.5);
  const Heard h = d.Close();
  const double full = h.Tone(0.1, 0.5, 440);
  const double half = h.Tone(0.7, 1.1, 440);
  EXPECT_GT(full, kPresent);
  EXPECT_NEAR(half / full, 0.5, 0.05);
  EXPECT_LT(h.Peak(1.3, 1.6), 0.01);
}

}  // namespace
