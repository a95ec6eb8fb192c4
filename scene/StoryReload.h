#pragma once
// StoryReload: what a live reload of a story folder changes in the scene on screen (`--watch`).
//
// Every frame it asks its source for the resource files made anew since the last frame. A new
// label table is read at once, and so is a new menu file by the menu panel on screen. A new
// scenario file of the part on screen, or any scenario file while the game is halted at a line
// (the fix of a file switch may lie in the file it leads to), reloads the game at its line as
// soon as the game can take it (`GameMain::Reload`); while it waits it keeps the frames going
// only if the game could take it now. Outside the game scene a scenario is read when a part
// starts, so there is nothing to reload. A component on an object of its own that survives scene
// changes. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "platform/Scene.h"

class Common;
class GameMain;

class StoryReload : public plat::Behaviour {
 public:
  /// The resource files made anew since the last call, as the loader names them
  /// ("lumoxImg/scn_jp/scn1_c", "Common/GStrings.txt"); empty when nothing changed.
  using Source = std::function<std::vector<std::string>()>;
  explicit StoryReload(Source source);

  void update(float dt) override;
  bool idle() const override;

 private:
  void Apply(const std::vector<std::string>& remade);
  Common* Driver() const;
  GameMain* Game() const;

  Source source_;
  bool pending_ = false;  ///< A scenario reload waits for the game.
};
