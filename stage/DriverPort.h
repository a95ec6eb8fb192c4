#pragma once
// DriverPort: what the scenario engine and the menu panel ask of the scene driver. The driver
// hands itself to the stage command engine at `Init`; the layers below reach it through the
// engine's `Driver`. Main thread only.

#include <cstddef>
#include <string>
#include <vector>

class DriverPort {
 public:
  /// Shows or hides the menu button.
  virtual void DispMenuBtn(bool show) = 0;
  /// Puts one choice button on screen per well-formed entry.
  virtual void SelectBtn(const std::vector<std::string>& jmps) = 0;
  /// Closes the menu panel and brings the choice buttons back.
  virtual void CloseMenuPanel() = 0;
  /// A dialogue line the fast skip passed: the speaker its name box would have shown ("" for
  /// none), its text as revealed, and whether it continues the line before it in the window.
  virtual void LinePassed(const std::string& speaker, const std::string& text, bool continues) = 0;
  /// How many of the newest lines the scene keeps: the skip hands over no older ones.
  virtual std::size_t LinesKept() const = 0;
  /// A part's scenario file has been read in place of the one before: its lines start afresh.
  virtual void PartStarted() = 0;
  /// Opens the page of the lines shown so far over the game.
  virtual void OpenBacklog() = 0;
  /// Turns auto-forward on or off.
  virtual void ToggleAuto() = 0;

 protected:
  ~DriverPort() = default;
};
