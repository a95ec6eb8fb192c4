#pragma once
// The sound command, stage opcode 60: "$60 music NAME [FADE]" plays "lumoxSnd/NAME" as looping
// music, cross-fading from the music before over FADE seconds (1 when left out); "$60 music"
// fades the music out; "$60 sound NAME" plays a one-shot effect (several may overlap);
// "$60 voice NAME" a voice line, which the next line's tap or the next voice stops.
//
// One reader takes the command apart for the stage tick, the skip and lint alike. The skip
// plays none of it: it only records the music a music command names (the save record's music),
// and the music the record names plays once the skip ends. Pure: nothing here logs.

#include <span>
#include <string>
#include <string_view>
#include <variant>

inline constexpr int kSoundOpcode = 60;

struct SoundCommand {
  enum class Kind { Music, Sound, Voice };
  Kind kind = Kind::Music;
  /// The sound under "lumoxSnd/"; for music "" stops it.
  std::string name;
  /// Music: seconds of the cross-fade or fade-out.
  float fade = 1;
};

/// The command from its fields (field 0 the opcode), or why it is malformed.
std::variant<SoundCommand, std::string> ReadSoundCommand(std::span<const std::string_view> fields);
