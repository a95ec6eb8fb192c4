/*
 * Maps the player's speed setting to a TextSpeed, and a TextSpeed to the chunk count, idle ticks
 * and pause length of a reveal.
 */
#include "stage/TextPace.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "platform/Settings.h"

TextSpeed PlayerTextSpeed() {
  const std::string_view name = plat::playerSettings().textSpeed;
  const auto* at = std::find(std::begin(plat::kTextSpeeds), std::end(plat::kTextSpeeds), name);
  if (at == std::end(plat::kTextSpeeds)) return TextSpeed::Normal;
  // The index in kTextSpeeds becomes the enum value, so the table and TextSpeed must keep the same
  // order.
  return static_cast<TextSpeed>(at - std::begin(plat::kTextSpeeds));
}

int ChunksPerTick(TextSpeed speed) {
  switch (speed) {
    case TextSpeed::Fast: return 2;
    case TextSpeed::Instant: return 0;
    case TextSpeed::Slow:
    case TextSpeed::Normal: break;
  }
  return 1;
}

int IdleTicksAfterChunk(TextSpeed speed) { return speed == TextSpeed::Slow ? 1 : 0; }

// A pause of 3 ticks lasts 6 at slow, 2 at fast and 0 at instant.
int PauseTicks(TextSpeed speed, int ticks) {
  switch (speed) {
    case TextSpeed::Slow: return ticks * 2;
    case TextSpeed::Fast: return (ticks + 1) / 2;  // half, rounded up: a pause stays one
    case TextSpeed::Instant: return 0;
    case TextSpeed::Normal: break;
  }
  return ticks;
}
