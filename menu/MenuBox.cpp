#include "menu/MenuBox.h"

#include "persist/Save.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "scene/Common.h"
#include "stage/AnimEngine.h"

void MenuBox::start() { owner().setActive(false); }

void MenuBox::OpenMenu(int) { owner().setActive(true); }

void MenuBox::CloseMenu() { owner().setActive(false); }

void MenuBox::SaveLongPress() {
  AnimEngine* anim = Engine();
  if (!anim) return;
  // The release that follows a fired long press must not count as a press; a press on an empty
  // slot has nothing to offer and ends here.
  const bool full = TmpSvNum >= 0 && TmpSvNum < ::Save::UnitLength &&
                    !::Save::Instance().UnitsDt[TmpSvNum].SaveName.empty();
  anim->LongPress = full ? 2 : 0;
}

AnimEngine* MenuBox::Engine() const {
  plat::SceneObject* camera = world().find("Main Camera");
  Common* driver = camera ? camera->behaviour<Common>() : nullptr;
  if (!driver || !driver->Anim) {
    plat::logError("MenuBox: no scene driver on \"Main Camera\"");
    return nullptr;
  }
  return driver->Anim.get();
}
