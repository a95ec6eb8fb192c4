#pragma once
// The stage command engine without the layers above it: hooks that record the upward calls and
// answer the queries from fields, and a driver component on "Main Camera" that binds the engine
// as the scene driver does (canvas geometry, the game scene's objects, the hooks) and plays at
// most one stage tick per frame.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "persist/Save.h"
#include "platform/Scene.h"
#include "platform/World.h"
#include "stage/AnimEngine.h"
#include "stage/GameObjects.h"
#include "stage/SceneHooks.h"
#include "stage/Vpos.h"

struct FakeHooks : SceneHooks {
  bool HasScenario() const override { return scenario; }
  bool HasTitle() const override { return title; }
  bool FastReveal() const override { return fastReveal; }
  int TalkIchi(const std::string& talk) override {
    auto at = speakers.find(talk);
    return at == speakers.end() ? -1 : at->second;
  }
  void DispMenuBtn(bool show) override { Call("DispMenuBtn", show); }
  void DispNxtBtn(bool show) override { Call("DispNxtBtn", show); }
  void DispSkip(bool show) override { Call("DispSkip", show); }
  void ContinueAt(int ln) override { calls.push_back("ContinueAt " + std::to_string(ln)); }
  void SetFace(const std::string& prm, bool doEffect) override {
    calls.push_back("SetFace " + prm + (doEffect ? " with entrance" : ""));
  }
  void TalkDisp(const std::string& talk, const std::string& talkFact, int ichi) override {
    calls.push_back("TalkDisp " + talk + " " + talkFact + " " + std::to_string(ichi));
  }
  void TitleFlash() override { calls.push_back("TitleFlash"); }
  void TitleStart(bool show) override { Call("TitleStart", show); }
  bool SaveLongPress() override {
    calls.push_back("SaveLongPress");
    return menuPanel;
  }

  void Call(const std::string& name, bool on) { calls.push_back(name + (on ? " on" : " off")); }

  bool scenario = true;
  bool title = false;
  bool fastReveal = false;
  bool menuPanel = true;
  std::map<std::string, int> speakers;
  std::vector<std::string> calls;
};

class StageDriver : public plat::Behaviour {
 public:
  /// A game scene's driver binds the game scene's objects; a title scene's binds none.
  explicit StageDriver(bool gameScene) : gameScene_(gameScene) {
    if (!gameScene) {
      hooks.scenario = false;
      hooks.title = true;
    }
  }

  void start() override {
    vpos = std::make_unique<Vpos>(world());
    vpos->SetCanvasSize();
    if (gameScene_) game.Bind(world());
    anim.Init(world(), gameScene_ ? &game : nullptr, hooks, Save::Instance());
  }
  void update(float dt) override {
    deltaTime += dt;
    if (deltaTime < AnimEngine::IntervalSec) return;
    deltaTime -= AnimEngine::IntervalSec;
    anim.Update();
  }
  bool idle() const override { return anim.Drained(); }

  FakeHooks hooks;
  GameObjects game;
  AnimEngine anim;
  std::unique_ptr<Vpos> vpos;
  float deltaTime = 0;

 private:
  bool gameScene_;
};
