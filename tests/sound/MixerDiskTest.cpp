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
  static constexpr double kWindow = 0.05;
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
  /// A stretch of 50 ms windows in which a tone keeps one level: 'F' full (0.3 played at full
  /// volume), 'H' half of that, '.' absent. Windows of other levels (fades) and stretches
  /// shorter than 0.1 s (0.2 s at half level) are left out, so that the shape of what was heard
  /// stays when the driver's clock lags behind the test's under load.
  struct Run {
    char kind;
    double seconds;
  };
  std::vector<Run> Runs(double hz) const {
    std::vector<Run> runs;
    for (double t = 0; t + kWindow <= seconds(); t += kWindow) {
      const double level = Tone(t, t + kWindow, hz);
      const char kind = level > 0.25                   ? 'F'
                        : level > 0.12 && level < 0.18 ? 'H'
                        : level < 0.02                 ? '.'
                                                       : '~';
      if (!runs.empty() && runs.back().kind == kind) runs.back().seconds += kWindow;
      else runs.push_back({kind, kWindow});
    }
    std::vector<Run> kept;
    for (const Run& r : runs) {
      // A fade passes the half level on its way: a level kept is one held for longer.
      if (r.kind == '~' || r.seconds < (r.kind == 'H' ? 0.2 : 0.1)) continue;
      if (!kept.empty() && kept.back().kind == r.kind) kept.back().seconds += r.seconds;
      else kept.push_back(r);
    }
    return kept;
  }
  /// The kinds of the runs, in order ("F.F.").
  static std::string Kinds(const std::vector<Run>& runs) {
    std::string kinds;
    for (const Run& r : runs) kinds += r.kind;
    return kinds;
  }
  /// The first time from which both tones play at a level between silence and full.
  bool BothFading(double hz1, double hz2) const {
    for (double t = 0; t + kWindow <= seconds(); t += kWindow) {
      const double a = Tone(t, t + kWindow, hz1), b = Tone(t, t + kWindow, hz2);
      if (a > 0.03 && a < 0.27 && b > 0.03 && b < 0.27) return true;
    }
    return false;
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

/// Runs without the silence before the first sound.
std::vector<Heard::Run> FromFirstSound(std::vector<Heard::Run> runs) {
  if (!runs.empty() && runs.front().kind == '.') runs.erase(runs.begin());
  return runs;
}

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
  const auto first = FromFirstSound(h.Runs(440));
  ASSERT_EQ(Heard::Kinds(first), "F.") << h.seconds();
  EXPECT_GT(first[0].seconds, 1.1);  // the second time round
  const auto second = h.Runs(880);
  ASSERT_EQ(Heard::Kinds(second), ".F.");
  EXPECT_GT(second[1].seconds, 0.4);
  EXPECT_GT(second[0].seconds, 1.1);                        // not before its command
  EXPECT_TRUE(h.BothFading(440, 880));                      // the cross-fade
  EXPECT_LT(h.Peak(h.seconds() - 0.3, h.seconds()), 0.01);  // stopped
}

TEST(MixerDisk, AnEffectOverlapsTheMusicAndEndsByItself) {
  DiskSound d;
  d.Play("music", "a440");
  d.Wait(0.4);
  d.Play("sound", "bell");
  d.Wait(0.9);
  const Heard h = d.Close();
  const auto bell = h.Runs(1760);
  ASSERT_EQ(Heard::Kinds(bell), ".F.");
  EXPECT_NEAR(bell[1].seconds, 0.4, 0.11);
  const auto music = FromFirstSound(h.Runs(440));
  ASSERT_FALSE(music.empty());
  // The music goes on under the effect and after it.
  EXPECT_EQ(music[0].kind, 'F');
  EXPECT_GT(music[0].seconds, bell[0].seconds + bell[1].seconds);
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
  const auto voice = FromFirstSound(h.Runs(660));
  ASSERT_EQ(Heard::Kinds(voice), "F.F.");
  EXPECT_GT(voice[1].seconds, 0.3);   // held while the focus was away
  EXPECT_GT(voice[3].seconds, 0.25);  // stopped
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
  const auto music = FromFirstSound(h.Runs(440));
  ASSERT_EQ(Heard::Kinds(music), "FH.");
  EXPECT_GT(music[1].seconds, 0.3);
  EXPECT_GT(music[2].seconds, 0.3);  // muted
}

}  // namespace
