// The interpreter, dialogue presentation, face placement and fast skip of the scenario engine.
// They are not built yet: each logs that it was called and does nothing.
#include "platform/Log.h"
#include "scenario/ScnEngine.h"

namespace {
void NotBuilt(std::string_view name) {
  plat::logError(std::string(name) + ": the interpreter is not built yet");
}
}  // namespace

void ScnEngine::ScnStart() { NotBuilt("ScnStart"); }
int ScnEngine::JumpIf(std::string) { NotBuilt("JumpIf"); return -1; }
int ScnEngine::JumpSwitch(std::string) { NotBuilt("JumpSwitch"); return 0; }
void ScnEngine::ScnNewLine(std::string) { NotBuilt("ScnNewLine"); }
int ScnEngine::TalkIchi(std::string) { NotBuilt("TalkIchi"); return -1; }
void ScnEngine::TalkDisp(std::string, std::string, int) { NotBuilt("TalkDisp"); }
void ScnEngine::SetFace(std::string, bool) { NotBuilt("SetFace"); }
int ScnEngine::FaceIchi(std::string) { NotBuilt("FaceIchi"); return -1; }
void ScnEngine::ClearFace(bool) { NotBuilt("ClearFace"); }
void ScnEngine::ClearFace1(int) { NotBuilt("ClearFace1"); }
void ScnEngine::Skipping() { NotBuilt("Skipping"); }
