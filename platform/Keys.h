#pragma once
// The keys the game acts on, by the names SDL gives them, folded into what they stand for in the
// input snapshot. The window system's events and the scripted input's key steps both pass
// through here, so a key means the same whichever of them pressed it.

#include <string>
#include <string_view>

#include "platform/Input.h"

namespace plat {

/// The game gives the key of that name a meaning.
bool knownKey(std::string_view name);
/// The names of the keys the game acts on, for a message.
std::string knownKeyNames();
enum class KeyChange {
  Press,    ///< The key went down (a repeat of a held key is no press).
  Hold,     ///< The key is still down, in a frame after its press.
  Release,  ///< The key went up.
};

/// Folds a change of the key of that name into the snapshot; a key the game gives no meaning
/// changes nothing.
void foldKey(InputSnapshot& input, std::string_view name, KeyChange change);

}  // namespace plat
