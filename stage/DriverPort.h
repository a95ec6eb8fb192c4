#pragma once
// DriverPort: what the scenario engine and the menu panel ask of the scene driver. The driver
// hands itself to the stage command engine at `Init`; the layers below reach it through the
// engine's `Driver`. Main thread only.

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

 protected:
  ~DriverPort() = default;
};
