/*
 * Turns the desktop's extra keys and mouse buttons into presses of the game's own buttons, and
 * lets the player hide the window and its buttons. The list of hidden parts is also the state:
 * while it holds anything, Update spends the next press on Show and does nothing else. Hide fills
 * the list and Show empties it.
 */
#include "scene/PlayerKeys.h"

#include "platform/Input.h"
#include "platform/Scene.h"
#include "scene/Common.h"
#include "scene/GameMain.h"
#include "stage/AnimEngine.h"

namespace {

bool AnyPress(const plat::InputSnapshot& in) {
  // The skip key counts while held, so with it down a window hidden in one frame returns in the
  // next.
  return in.pointerDown || in.rightDown || in.middleDown || in.tapKeyDown || in.backKeyDown ||
         in.skipToggleKeyDown || in.hideKeyDown || in.autoKeyDown || in.backlogKeyDown ||
         in.skipKeyHeld;
}

}  // namespace

bool PlayerKeys::Update(const plat::InputSnapshot& in) {
  if (Hidden()) {
    if (!AnyPress(in)) return false;
    Show();
    return true;
  }
  ::GameMain* game = driver_.GameMain;
  if (game && (in.skipKeyHeld || in.skipToggleKeyDown)) plat::pressShownButton(game->BtnSkip);
  if (in.rightDown) driver_.PressBack();
  if (in.hideKeyDown || in.middleDown) Hide();
  return false;
}

void PlayerKeys::Hide() {
  ::GameMain* game = driver_.GameMain;
  // Only a game that waits for the player: nothing that plays can show a hidden part again.
  if (!game || driver_.MenuOpen() || !driver_.Anim || !driver_.Anim->Drained()) return;
  std::vector<plat::SceneObject*> parts{game->SerifuWaku, game->TalkWaku, game->NxtBtn,
                                        game->BtnSkip, driver_.MenuBtn};
  parts.insert(parts.end(), driver_.SelList.begin(), driver_.SelList.end());
  // Parts already off are not recorded, so Show cannot reveal something the game itself had
  // hidden.
  for (plat::SceneObject* part : parts)
    if (part && !part->destroyed() && part->activeSelf()) {
      part->setActive(false);
      hidden_.push_back(part);
    }
}

void PlayerKeys::Show() {
  for (plat::SceneObject* part : hidden_)
    if (!part->destroyed()) part->setActive(true);
  hidden_.clear();
}
