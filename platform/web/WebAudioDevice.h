#pragma once
// The sound device of a page, over the browser's Web Audio: one audio context for the page's
// life, a gain node per channel for the volumes, a looping music source with a gain of its own
// for the cross-fade, one-shot effects and a voice. A sound served beside the page is fetched
// when it first plays (its compressed bytes are kept for the next time) and decoded by the
// browser; what cannot be fetched or decoded is logged at the next `update`. The context holds
// while the page is hidden and goes on when it shows again. Main thread only.

#include <memory>
#include <string>

#include "platform/Sound.h"

namespace plat {

/// The device; nullptr with the reason in `why` where there is no Web Audio (node).
std::unique_ptr<SoundDevice> openWebAudioDevice(std::string& why);

}  // namespace plat
