#pragma once
// The stage command engine without the layers above it: ports that record the upward calls and
// answer the queries from fields, and a driver component on "Main Camera" that binds the engine
// as the scene driver does (canvas geometry, the game scene's objects, the ports) and plays at
// most one stage tick per frame.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "persist/Save.h"
#include "platform/Scene.h"
#include "platform/World.h"
#include "stage/AnimEngine.h"
#include "stage/DriverPort.h"
#include "stage/GameObjects.h"
#include "stage/MenuPanelPort.h"
#include "stage/ScenarioPort.h"
#include "stage/TitlePort.h"
#include "stage/Vpos.h"

/// Every port of the stage at once; the driver fills those its scene has.
struct FakePorts : DriverPort, ScenarioPort, TitlePort, MenuPanelPort {
  bool FastReveal() const override { return fastReveal; }
  int TalkIchi(const std::string& talk) override {
    auto at = speakers.find(talk);
    return at == speakers.end() ? -1 : at->second;
  }
  void DispMenuBtn(bool show) override { Call("DispMenuBtn", show); }
  void SelectBtn(const std::vector<std::string>&) override { calls.push_back("SelectBtn"); }
  void CloseMenuPanel() override { calls.push_back("CloseMenuPanel"); }
  void LinePassed(const std::string& speaker, const std::string& text, bool) override {
    calls.push_back("LinePassed " + speaker + " " + text);
  }
  void PartStarted() override {}
  void OpenBacklog() override { calls.push_back("OpenBacklog"); }
  void ToggleAuto() override { calls.push_back("ToggleAuto"); }
  std::size_t LinesKept() const override { return 200; }
  void DispNxtBtn(bool show) override { Call("DispNxtBtn", show); }
  void DispSkip(bool show) override { Call("DispSkip", show); }
  void ContinueAt(int ln) override { calls.push_back("ContinueAt " + std::to_string(ln)); }
  void SetFace(const std::string& prm, bool doEffect) override {
    calls.push_back("SetFace " + prm + (doEffect ? " with entrance" : ""));
  }
  void TalkDisp(const std::string& talk, const std::string& talkFact, int ichi) override {
    calls.push_back("TalkDisp " + talk + " " + talkFact + " " + std::to_string(ichi));
  }
  SvUnit::SavePoint CurrentSavePoint() override { return {}; }
  void ToTop(int) override { calls.push_back("ToTop"); }
  void TitleFlash() override { calls.push_back("TitleFlash"); }
  void TitleStart(bool show) override { Call("TitleStart", show); }
  void SaveLongPress() override { calls.push_back("SaveLongPress"); }

  void Call(const std::string& name, bool on) { calls.push_back(name + (on ? " on" : " off")); }

  bool fastReveal = false;
  std::map<std::string, int> speakers;
  std::vector<std::string> calls;
};

class StageDriver : public plat::Behaviour {
 public:
  /// A game scene's driver binds the game scene's objects; a title scene's binds none.
  explicit StageDriver(bool gameScene) : gameScene_(gameScene) {}

  void start() override {
    vpos = std::make_unique<Vpos>(world());
    vpos->SetCanvasSize();
    if (gameScene_) game.Bind(world());
    anim.Init(world(), gameScene_ ? &game : nullptr, ports, Save::Instance());
    // A game scene plays a scenario; any other stands for the title.
    if (gameScene_) anim.Scenario = &ports;
    else anim.Title = &ports;
    anim.MenuPanel = &ports;
  }
  void update(float dt) override {
    deltaTime += dt;
    if (deltaTime < AnimEngine::IntervalSec) return;
    deltaTime -= AnimEngine::IntervalSec;
    anim.Update();
  }
  bool idle() const override { return anim.Drained(); }

  FakePorts ports;
  GameObjects game;
  AnimEngine anim;
  std::unique_ptr<Vpos> vpos;
  float deltaTime = 0;

 private:
  bool gameScene_;
};
