#pragma once
// Small sound fixtures made in the test: a mono 16-bit 44.1 kHz WAV file of a sine tone.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

namespace kstest {

inline constexpr int kToneRate = 44100;

inline std::string ToneWav(double hz, double seconds, double amplitude = 0.3) {
  const auto frames = static_cast<std::uint32_t>(seconds * kToneRate);
  std::string out;
  const auto put = [&](std::uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
  };
  out += "RIFF";
  put(36 + frames * 2, 4);
  out += "WAVEfmt ";
  put(16, 4), put(1, 2), put(1, 2), put(kToneRate, 4), put(kToneRate * 2, 4), put(2, 2), put(16, 2);
  out += "data";
  put(frames * 2, 4);
  for (std::uint32_t i = 0; i < frames; ++i) {
    const double v = amplitude * std::sin(2 * std::numbers::pi * hz * i / kToneRate);
    put(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767))), 2);
  }
  return out;
}

}  // namespace kstest
