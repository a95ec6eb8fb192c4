#pragma once
// MenuPanelPort: what the stage tick asks of the scene's menu panel. The scene driver fills the
// stage engine's `MenuPanel` with the panel it found; a scene without one leaves it empty. Main
// thread only.

class MenuPanelPort {
 public:
  /// A press on a save slot has lasted its full time.
  virtual void SaveLongPress() = 0;

 protected:
  ~MenuPanelPort() = default;
};
