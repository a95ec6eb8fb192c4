#pragma once
// TitlePort: what the stage command engine and the menu panel ask of the title controller. The
// title controller fills the stage engine's `Title` with itself when it is made; in any other
// scene the port stays empty, so "is this the title scene" is "is the port filled". Main thread
// only.

class TitlePort {
 public:
  /// The flash effect of the title logo.
  virtual void TitleFlash() = 0;
  /// Shows or hides the title, the touch prompt and the menu button.
  virtual void TitleStart(bool show) = 0;

 protected:
  ~TitlePort() = default;
};
