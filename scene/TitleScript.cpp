#include "scene/TitleScript.h"

#include "platform/Log.h"

void TitleScript::TitleFlash() {
  plat::logWarning("TitleScript.TitleFlash: the title is not built yet");
}

void TitleScript::TitleStart(bool) {
  plat::logWarning("TitleScript.TitleStart: the title is not built yet");
}
