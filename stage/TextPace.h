#pragma once
// The pace of a dialogue reveal at each text speed: how many text chunks one stage tick shows,
// how many ticks stay idle after each, and how long a pause after punctuation lasts. Normal
// speed is one chunk a tick and the pauses as written. The speed is the player's setting
// "text_speed", read at each use, so that the settings page changes the very next tick.

/// The text speeds in the order the settings name them, slowest first.
enum class TextSpeed { Slow, Normal, Fast, Instant };

/// The speed the player's settings name; normal for a name they do not know.
TextSpeed PlayerTextSpeed();
/// Chunks one tick reveals; 0 for instant, which reveals every chunk up to the next command.
int ChunksPerTick(TextSpeed speed);
/// Ticks left idle after a chunk (slow reveals one chunk every other tick).
int IdleTicksAfterChunk(TextSpeed speed);
/// The ticks a punctuation pause of `ticks` lasts; 0 means no pause is queued at all.
int PauseTicks(TextSpeed speed, int ticks);
