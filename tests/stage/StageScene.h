#pragma once
// A headless scene built in code with the objects the stage command engine and the game scene
// bind, fresh system data over the fixture's store and the test data of tests/data/stage (when
// built with it). The fixtures own the resources, the store and the world (the game context's,
// or below it `StageParts`), add a driver on "Main Camera" and run the first frame. Frames run
// with a fixed dt; a frame of exactly one tick length runs exactly one stage tick.

#include <memory>
#include <string>

#include "persist/Save.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "stage/AnimEngine.h"

/// What a stage scene is built over below the game context: the store and the system data
/// outlive the world, since the game scene's driver saves into them when the world ends.
struct StageParts {
  std::unique_ptr<plat::KeyValueStore> store = plat::KeyValueStore::inMemory();
  Save::Owner saveOwner;
  plat::Resources resources;
  plat::World world{resources};
};

class StageScene {
 public:
  StageScene(plat::Resources& resources, std::unique_ptr<plat::KeyValueStore>& store,
             plat::World& world, bool gameScene)
      : store(store), resources(resources), world(world) {
    errorsAtStart_ = plat::loggedErrorCount();
#ifdef KS_TEST_DATA_DIR
    resources.mount(KS_TEST_DATA_DIR "/stage");
#endif
    Save::Create(*store);
    input.screenWidth = 768;
    input.screenHeight = 1148;
    canvas = &world.createObject("Canvas");
    canvas->addCanvasScaler();
    Under("Bg").addImage();
    Under("Curtain").addAnimator();
    if (!gameScene) return;
    Under("Sky").addImage();
    for (int k = 1; k <= 5; ++k) {
      plat::SceneObject& face = Under("Face" + std::to_string(k));
      face.addImage();
      if (k != 3) {
        Under("Face" + std::to_string(k) + "e", &face).addImage();
        Under("Face" + std::to_string(k) + "m", &face).addImage();
      }
    }
    Under("Serifu", &Under("SerifuWaku")).addText();
    Under("Talk", &Under("TalkWaku")).addText();
    Under("urokoImg").addSprite();
    Under("NxtBtn").addButton();
    plat::SceneObject& skip = Under("BtnSkip");
    skip.addButton();
    skip.addImage();
    Under("EyeC").addImage();
    Under("SaveName").addText();
    Under("Mosaic").addImage();
    Under("OldDay").addImage();
    Under("Bobon").addParticles();
  }

  /// A new object under `parent`, by default under "Canvas".
  plat::SceneObject& Under(const std::string& name, plat::SceneObject* parent = nullptr) {
    return world.createObject(name, parent ? parent : canvas);
  }

  /// One frame with no input; by default exactly one stage tick long.
  void Frame(float dt = AnimEngine::IntervalSec) {
    world.runFrame(dt, input);
    input.pointerDown = input.tapKeyDown = input.backKeyDown = false;
  }
  /// n frames of one stage tick each.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  plat::SceneObject& Obj(const std::string& name) const { return *world.find(name); }
  /// Errors logged since the world was built.
  int Errors() const { return plat::loggedErrorCount() - errorsAtStart_; }

  std::unique_ptr<plat::KeyValueStore>& store;
  plat::Resources& resources;
  plat::World& world;
  plat::InputSnapshot input;
  plat::SceneObject* canvas = nullptr;

 private:
  int errorsAtStart_ = 0;
};
