#pragma once
// The pace of a dialogue reveal at each text speed: how many text chunks one stage tick shows,
// how many ticks stay idle after each, and how long a pause after punctuation lasts. Normal
// speed is one chunk a tick and the pauses as written. Pure; any thread.

#include "platform/Settings.h"

/// Chunks one tick reveals; 0 for instant, which reveals every chunk up to the next command.
int ChunksPerTick(plat::TextSpeed speed);
/// Ticks left idle after a chunk (slow reveals one chunk every other tick).
int IdleTicksAfterChunk(plat::TextSpeed speed);
/// The ticks a punctuation pause of `ticks` lasts; 0 means no pause is queued at all.
int PauseTicks(plat::TextSpeed speed, int ticks);
