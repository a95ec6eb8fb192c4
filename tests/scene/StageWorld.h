#pragma once
// The headless stage scene with the scene driver on "Main Camera", its menu button and menu
// panel, for the driver, controller and interpreter tests; the choice-button templates come from
// tests/data/stage, the menu file and the menu templates from the built-in resources behind it.
// The stage benchmark builds the same scene (without the test data folder).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "menu/MenuBox.h"
#include "scenario/GString.h"
#include "scenario/ScnEngine.h"
#include "scene/Common.h"
#include "scene/GameMain.h"
#include "scene/SceneBase.h"
#include "stage/AnimEngine.h"
#include "tests/common/GameWorld.h"
#include "tests/platform/TestWorld.h"
#include "tests/stage/StageScene.h"

/// A scene controller that records what the driver asks of it.
class RecordingScene : public SceneBase {
 public:
  using SceneBase::SceneBase;
  void Start() override { calls.push_back("Start"); }
  void TouchScreen() override { calls.push_back("TouchScreen"); }
  void ClickMenuBefore() override { calls.push_back("ClickMenuBefore"); }
  void CloseMenuAfter() override { calls.push_back("CloseMenuAfter"); }
  void ClickSelect(int num) override { calls.push_back("ClickSelect " + std::to_string(num)); }
  std::vector<std::string> calls;
};

/// The game context a stage world is built over.
struct StageContext {
  kstest::GameWorld context;
};

class StageWorld : private StageContext, public StageScene {
 public:
  struct Options {
    int sceneNum = 1;
    int screenWidth = 768;
    int screenHeight = 1148;
    /// Runs once the world, its resources and its system data exist, before the scene starts.
    std::function<void(StageWorld&)> beforeStart;
  };
  StageWorld() : StageWorld(Options{}) {}
  explicit StageWorld(Options options)
      : StageScene(context.resources, context.store, context.world, options.sceneNum != 0) {
    input.screenWidth = options.screenWidth;
    input.screenHeight = options.screenHeight;
    resources.mount(KS_ASSETS_DIR);
#ifdef KS_TEST_DATA_DIR
    kstest::PutStoryFile(resources, KS_TEST_DATA_DIR "/story/KPW_menu.txt",
                         "lumoxImg/scn_jp/KPW_menu.txt");
    // The table is process-wide and the game builds it only once: each scene starts from the
    // test data's, not from whatever an earlier test in the process left.
    GString::Create(*resources.load("Common/GStrings", plat::ResourceKind::Text));
#else
    kstest::PutStoryFile(resources, KS_ASSETS_DIR "/../story/jp/KPW_menu.txt",
                         "lumoxImg/scn_jp/KPW_menu.txt");
#endif
    Under("BtnMenu").addButton();
    Under("MenuPanel").addBehaviour(std::make_unique<MenuBox>());
    Under("CloseBtn").addButton();
    if (options.sceneNum == 0) {
      Under("KPW_Title").addImage();
      Under("TouchScreen").addImage();
    }
    plat::SceneObject& camera = world.createObject("Main Camera");
    common_ =
        static_cast<Common*>(&camera.addBehaviour(std::make_unique<Common>(options.sceneNum)));
    if (options.beforeStart) options.beforeStart(*this);
    // The first frame starts everything; it is no tick long, so the queue is untouched.
    Frame(0);
  }

  /// One tick-long frame in which the primary pointer goes down.
  void Press() {
    input.pointerDown = true;
    Frame();
  }

  /// Replaces the driver's controller with a recorder (a title controller is dropped).
  RecordingScene& Record() {
    auto recorder = std::make_unique<RecordingScene>(*common_, *common_->Anim);
    RecordingScene& r = *recorder;
    common_->TitleScript = nullptr;
    common_->Scene = std::move(recorder);
    return r;
  }

  Common& common() const { return *common_; }
  AnimEngine& anim() const { return *common_->Anim; }
  GameMain& game() const { return *common_->GameMain; }
  ScnEngine& scn() const { return *common_->GameMain->Scn; }
  /// The dialogue text on screen.
  const std::string& Serifu() const { return game().serifu->text; }

 private:
  Common* common_ = nullptr;
};
