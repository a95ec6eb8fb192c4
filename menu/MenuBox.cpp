#include "menu/MenuBox.h"

#include "persist/Save.h"
#include "platform/Log.h"
#include "stage/AnimEngine.h"

void MenuBox::start() { owner().setActive(false); }

void MenuBox::OpenMenu(int) { owner().setActive(true); }

void MenuBox::CloseMenu() { owner().setActive(false); }

void MenuBox::SaveLongPress() {
  if (!Anim) {
    plat::logError("MenuBox: no stage command engine was given to the menu panel");
    return;
  }
  // The release that follows a fired long press must not count as a press; a press on an empty
  // slot has nothing to offer and ends here.
  const bool full = TmpSvNum >= 0 && TmpSvNum < ::Save::UnitLength &&
                    !::Save::Instance().UnitsDt[TmpSvNum].SaveName.empty();
  Anim->LongPress = full ? 2 : 0;
}
