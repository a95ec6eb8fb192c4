// The sound command (opcode 60) in play: music, effects and the voice through the world's sound.
#include "persist/Save.h"
#include "platform/Log.h"
#include "platform/Sound.h"
#include "platform/World.h"
#include "stage/AnimEngine.h"
#include "stage/SoundCommand.h"

void AnimEngine::Op60Sound(const CmdFields& f) {
  auto read = ReadSoundCommand(f.All());
  if (auto* why = std::get_if<std::string>(&read)) return f.Fail(*why);
  const SoundCommand& c = std::get<SoundCommand>(read);
  plat::Sound& sound = World->sound();
  std::string why;
  bool played = true;
  switch (c.kind) {
    case SoundCommand::Kind::Music:
      Rec60Music(f);
      played = sound.music(c.name, c.fade, why);
      break;
    case SoundCommand::Kind::Sound: played = sound.effect(c.name, why); break;
    case SoundCommand::Kind::Voice: played = sound.voice(c.name, why); break;
  }
  // A missing sound is the writer's mistake, never the player's: the game goes on.
  if (!played) f.Fail(why);
}

void AnimEngine::Rec60Music(const CmdFields& f) {
  auto read = ReadSoundCommand(f.All());
  if (auto* why = std::get_if<std::string>(&read)) return f.Fail(*why);
  // The game's record names the music, so that a slot saved now and the skip keep it; the skip
  // plays no effect and no voice.
  if (const auto& c = std::get<SoundCommand>(read); c.kind == SoundCommand::Kind::Music && Scenario)
    Save->Music = c.name;
}

void AnimEngine::PlayRecordedMusic() {
  if (!World) return;
  std::string why;
  const std::string& name = Save->Music;
  if (!World->sound().music(name, 1, why))
    plat::logError("music \"" + name + "\" of the game: " + why);
}
