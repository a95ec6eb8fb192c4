#pragma once
// A headless scene built in code for the driver and stage command engine tests: the objects the
// driver, the game controller and the engine bind, a driver on "Main Camera", a fresh system
// data store in memory, and the choice-button templates of tests/data/stage. Frames run with a
// fixed dt; a frame of exactly one tick length runs exactly one stage tick. The stage benchmark
// builds the same scene (without the test data folder).

#include <memory>
#include <string>
#include <vector>

#include "menu/MenuBox.h"
#include "persist/Save.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "scenario/ScnEngine.h"
#include "scene/Common.h"
#include "scene/GameMain.h"
#include "scene/SceneBase.h"
#include "stage/AnimEngine.h"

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

class StageWorld {
 public:
  struct Options {
    int sceneNum = 1;
    int screenWidth = 768;
    int screenHeight = 1148;
  };
  StageWorld() : StageWorld(Options{}) {}
  explicit StageWorld(Options options) {
    errorsAtStart_ = plat::loggedErrorCount();
#ifdef KS_TEST_DATA_DIR
    resources.mount(KS_TEST_DATA_DIR "/stage");
#endif
    Save::Create(*store);
    input.screenWidth = options.screenWidth;
    input.screenHeight = options.screenHeight;
    plat::SceneObject& canvas = world.createObject("Canvas");
    canvas.addCanvasScaler();
    auto under = [&](const std::string& name,
                     plat::SceneObject* parent = nullptr) -> plat::SceneObject& {
      return world.createObject(name, parent ? parent : &canvas);
    };
    under("Bg").addImage();
    under("Curtain").addAnimator();
    under("BtnMenu").addButton();
    under("MenuPanel").addBehaviour(std::make_unique<MenuBox>());
    if (options.sceneNum == 1) {
      under("Sky").addImage();
      for (int k = 1; k <= 5; ++k) {
        plat::SceneObject& face = under("Face" + std::to_string(k));
        face.addImage();
        if (k != 3) {
          under("Face" + std::to_string(k) + "e", &face).addImage();
          under("Face" + std::to_string(k) + "m", &face).addImage();
        }
      }
      plat::SceneObject& window = under("SerifuWaku");
      under("Serifu", &window).addText();
      plat::SceneObject& nameBox = under("TalkWaku");
      under("Talk", &nameBox).addText();
      under("urokoImg").addSprite();
      under("NxtBtn").addButton();
      plat::SceneObject& skip = under("BtnSkip");
      skip.addButton();
      skip.addImage();
      under("EyeC").addImage();
      under("SaveName").addText();
      under("Mosaic").addImage();
      under("OldDay").addImage();
      under("Bobon").addParticles();
    }
    plat::SceneObject& camera = world.createObject("Main Camera");
    common_ =
        static_cast<Common*>(&camera.addBehaviour(std::make_unique<Common>(options.sceneNum)));
    // The first frame starts everything; it is no tick long, so the queue is untouched.
    Frame(0);
  }

  /// One frame with no input; by default exactly one stage tick long.
  void Frame(float dt = Common::IntervalSec) {
    world.runFrame(dt, input);
    input.pointerDown = input.tapKeyDown = input.backKeyDown = false;
  }
  /// n frames of one stage tick each.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) Frame();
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
    common_->Anim->TitleScript = nullptr;
    common_->Scene = std::move(recorder);
    return r;
  }

  plat::SceneObject& Obj(const std::string& name) const { return *world.find(name); }
  Common& common() const { return *common_; }
  AnimEngine& anim() const { return *common_->Anim; }
  GameMain& game() const { return *common_->GameMain; }
  ScnEngine& scn() const { return *common_->GameMain->Scn; }
  /// The dialogue text on screen.
  const std::string& Serifu() const { return game().serifu->text; }
  /// Errors logged since the world was built.
  int Errors() const { return plat::loggedErrorCount() - errorsAtStart_; }

  // The store outlives the world: the game scene's driver saves into it when the world ends.
  std::unique_ptr<plat::KeyValueStore> store = plat::KeyValueStore::inMemory();
  plat::InputSnapshot input;
  plat::Resources resources;
  plat::World world{resources};

 private:
  Common* common_ = nullptr;
  int errorsAtStart_ = 0;
};
