#pragma once
// ScenarioPort: what the stage command engine and the menu ask of the scenario engine of the
// game scene. The scenario engine fills the stage engine's `Scenario` with itself at `Init` and
// empties it when it goes; a scene that plays no scenario (the title) leaves it empty, so "does
// this scene play a scenario" is "is the port filled". Main thread only.

#include <string>

#include "persist/SvUnit.h"

class ScenarioPort {
 public:
  /// Continues the scenario at line `ln`.
  virtual void ContinueAt(int ln) = 0;
  /// Whether the dialogue is revealed fast (a tap during a line read before).
  virtual bool FastReveal() const = 0;
  /// The stage position of speaker `talk`, or -1.
  virtual int TalkIchi(const std::string& talk) = 0;
  /// Places a face: "position&expression" with or without its entrance.
  virtual void SetFace(const std::string& prm, bool doEffect) = 0;
  /// Shows the name box for `talk` in the look of `talkFact`.
  virtual void TalkDisp(const std::string& talk, const std::string& talkFact, int ichi) = 0;
  /// Shows or hides the next-line button; either way fast reveal ends.
  virtual void DispNxtBtn(bool show) = 0;
  /// Shows the skip button in the look of the current line, or hides it.
  virtual void DispSkip(bool show) = 0;
  /// The line and parameters a slot saved now stores.
  virtual SvUnit::SavePoint CurrentSavePoint() = 0;
  /// Leaves the game for the title scene.
  virtual void ToTop(int arg) = 0;

 protected:
  ~ScenarioPort() = default;
};
