/*
 * Checks a stage command as the stage would read it: arguments the readers refuse become errors,
 * pictures and sounds it names are looked up, and a continuation extends the flow.
 */
#include "scenario/StatementUnit.h"

#include <span>
#include <variant>

#include "platform/ContentNumber.h"
#include "platform/Sound.h"
#include "stage/BgRecord.h"
#include "stage/SoundCommand.h"

namespace scn {

void LintRun::Bad(const Malformed& bad) {
  Error(bad.reason + " (column " + std::to_string(bad.column) + ")");
}

void LintRun::StageCommand(std::string_view command, Flow& flow) {
  const CommandFields split(command);
  const std::span<const std::string_view> fields = split.All();
  // A first field that is no integer ends the check silently, with no finding.
  const std::optional<int> op = ks::ReadInt(fields[0]);
  if (!op) return;
  if (IsBgOpcode(*op)) {
    auto read = ReadBgCommand(*op, fields);
    if (auto* why = std::get_if<std::string>(&read)) {
      Error("stage command \"" + std::string(command) + "\": " + *why);
    } else if (const auto& c = std::get<BgCommand>(read); c.op == 20) {
      Picture("lumoxImg/bg/" + std::string(c.name), "background");
    } else if (c.op == 27 && c.sub == 0) {
      Picture("lumoxImg/bg/" + std::string(c.name), "sky");
    }
  } else if (*op == kSoundOpcode) {
    auto read = ReadSoundCommand(fields);
    if (auto* why = std::get_if<std::string>(&read))
      Error("stage command \"" + std::string(command) + "\": " + *why);
    else if (const auto& c = std::get<SoundCommand>(read); !c.name.empty())
      Sound(plat::Sound::kFolder + c.name);
  } else if (*op == 0 && fields.size() > 1) {
    if (auto n = ks::ReadInt(fields[1]); n && *n >= 0)
      if (auto t = Target(*n, "stage command", false, command)) flow.next.push_back(*t);
  }
}

}  // namespace scn
