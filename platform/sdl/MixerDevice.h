#pragma once
// The sound device over SDL2_mixer, through whatever audio driver SDL finds (the tests choose
// SDL's "disk" driver, which writes what would be heard to a file).
//
// SDL2_mixer is opened when the first sound plays, not linked: with its decoders (FLAC, MIDI
// and its synthesizer, tracker modules, MP3, Vorbis, Opus) it would load a dozen libraries at
// every start of a player that is often silent. Music is decoded whole and played on two
// channels that cross-fade; effects share twelve channels; the voice has one of its own.
// Main thread only.

#include <memory>
#include <string>

#include "platform/Sound.h"

namespace plat {

/// The device, with 44.1 kHz 16-bit stereo output; nullptr with the reason in `why` when
/// SDL2_mixer or an audio device is missing.
std::unique_ptr<SoundDevice> openMixerDevice(std::string& why);

}  // namespace plat
