/*
 * Checks the channel, then the name, then the fade, and returns at the first problem with a
 * message, which the variant carries in place of a command.
 */
#include "stage/SoundCommand.h"

#include <cmath>

#include "platform/ContentNumber.h"

std::variant<SoundCommand, std::string> ReadSoundCommand(std::span<const std::string_view> fields) {
  if (fields.size() < 2) return std::string("expected music, sound or voice after 60");
  SoundCommand c;
  const std::string_view channel = fields[1];
  if (channel == "music") c.kind = SoundCommand::Kind::Music;
  else if (channel == "sound") c.kind = SoundCommand::Kind::Sound;
  else if (channel == "voice") c.kind = SoundCommand::Kind::Voice;
  else return "\"" + std::string(channel) + "\" is no sound channel: music, sound or voice";
  if (fields.size() > 2) c.name = std::string(fields[2]);
  if (c.kind != SoundCommand::Kind::Music) {
    if (c.name.empty()) return std::string(channel) + " needs the name of a sound";
    if (fields.size() > 3) return std::string(channel) + " takes one name, no more";
    return c;
  }
  // Only music gets here. An empty name is accepted, and without a fourth field the fade keeps its
  // default of 1.
  if (fields.size() > 4) return std::string("music takes a name and a fade, no more");
  if (fields.size() > 3) {
    // NaN would slip through both range comparisons, since each is false for it, so isfinite must
    // reject it. 0 and 60 themselves are accepted.
    const auto fade = ks::ReadDecimal(fields[3]);
    if (!fade || !std::isfinite(*fade) || *fade < 0 || *fade > 60)
      return "the fade \"" + std::string(fields[3]) + "\" is no number of seconds from 0 to 60";
    c.fade = *fade;
  }
  return c;
}
