#pragma once
// SceneHooks: the calls that the stage command engine, the scenario engine, the menu and the
// content helpers make into the layers above them (the scene driver, its controllers and the
// scenario engine the game controller runs). Those layers are never included from below: the
// scene driver implements this interface and hands it to the stage command engine at `Init`,
// and everything below reaches up through the engine's `Hooks`.
//
// Every hook does nothing by default (the queries answer "no"), so a scene without the part a
// hook stands for ignores the call, and a test can fake only the hooks it watches.

#include <optional>
#include <string>
#include <vector>

#include "persist/SvUnit.h"

class SceneHooks {
 public:
  virtual ~SceneHooks() = default;

  // The scene driver.
  /// Shows or hides the menu button.
  virtual void DispMenuBtn(bool show) { (void)show; }
  /// Puts one choice button on screen per well-formed entry.
  virtual void SelectBtn(const std::vector<std::string>& jmps) { (void)jmps; }
  /// Closes the menu panel and brings the choice buttons back.
  virtual void CloseMenuPanel() {}
  /// Opens the page of the lines shown so far (the game scene only).
  virtual void OpenBacklog() {}
  /// Turns auto-forward on or off (the game scene only).
  virtual void ToggleAuto() {}

  // The game controller.
  /// Whether this scene plays a scenario (the game scene, once its scenario engine exists).
  virtual bool HasScenario() const { return false; }
  /// Shows or hides the next-line button; either way fast reveal ends.
  virtual void DispNxtBtn(bool show) { (void)show; }
  /// Shows the skip button in the look of the current line, or hides it.
  virtual void DispSkip(bool show) { (void)show; }
  /// Empties the dialogue and name texts and shows or hides both windows.
  virtual void ClearScn(bool visible) { (void)visible; }
  /// Leaves for the title scene.
  virtual void ToTop(int arg) { (void)arg; }
  /// During play, the line and parameters a slot saved now stores; nothing in other scenes.
  virtual std::optional<SvUnit::SavePoint> CurrentSavePoint() { return std::nullopt; }

  // The scenario engine of the game scene.
  /// Continues the scenario at line `ln`.
  virtual void ContinueAt(int ln) { (void)ln; }
  /// Whether the dialogue is revealed fast (a tap during a line read before).
  virtual bool FastReveal() const { return false; }
  /// The stage position of speaker `talk`, or -1.
  virtual int TalkIchi(const std::string& talk) {
    (void)talk;
    return -1;
  }
  /// Places a face: "position&expression" with or without its entrance.
  virtual void SetFace(const std::string& prm, bool doEffect) {
    (void)prm;
    (void)doEffect;
  }
  /// A dialogue line the fast skip passed: the speaker its name box would have shown ("" for
  /// none), its text as revealed, and whether it continues the line before it in the window.
  virtual void LinePassed(const std::string& speaker, const std::string& text, bool continues) {
    (void)speaker;
    (void)text;
    (void)continues;
  }
  /// Shows the name box for `talk` in the look of `talkFact`.
  virtual void TalkDisp(const std::string& talk, const std::string& talkFact, int ichi) {
    (void)talk;
    (void)talkFact;
    (void)ichi;
  }

  // The title controller.
  /// Whether this scene is the title scene.
  virtual bool HasTitle() const { return false; }
  /// The flash effect of the title logo.
  virtual void TitleFlash() {}
  /// Shows or hides the title, the touch prompt and the menu button.
  virtual void TitleStart(bool show) { (void)show; }

  // The menu panel.
  /// A press on a save slot has lasted its full time; false when the scene has no menu panel.
  virtual bool SaveLongPress() { return false; }

  // The content bundle manager.
  /// Starts a language change: the manager's language and task, then the loading scene.
  virtual void ChangeLang(const std::string& lang) { (void)lang; }
};
