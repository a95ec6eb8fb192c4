#include "stage/TextPace.h"

int ChunksPerTick(plat::TextSpeed speed) {
  switch (speed) {
    case plat::TextSpeed::Fast: return 2;
    case plat::TextSpeed::Instant: return 0;
    case plat::TextSpeed::Slow:
    case plat::TextSpeed::Normal: break;
  }
  return 1;
}

int IdleTicksAfterChunk(plat::TextSpeed speed) { return speed == plat::TextSpeed::Slow ? 1 : 0; }

int PauseTicks(plat::TextSpeed speed, int ticks) {
  switch (speed) {
    case plat::TextSpeed::Slow: return ticks * 2;
    case plat::TextSpeed::Fast: return (ticks + 1) / 2;  // half, rounded up: a pause stays one
    case plat::TextSpeed::Instant: return 0;
    case plat::TextSpeed::Normal: break;
  }
  return ticks;
}
