#pragma once
// The stage command engine alone in a headless scene: its test driver on "Main Camera" binds it
// as the scene driver would, with ports that record the calls into the layers above.

#include <memory>
#include <string>

#include "tests/stage/StageDriver.h"
#include "tests/stage/StageScene.h"

/// The parts an engine world is built over.
struct EngineParts {
  StageParts parts;
};

class EngineWorld : private EngineParts, public StageScene {
 public:
  explicit EngineWorld(bool gameScene = true)
      : StageScene(parts.resources, parts.store, parts.world, gameScene) {
    plat::SceneObject& camera = world.createObject("Main Camera");
    driver_ =
        static_cast<StageDriver*>(&camera.addBehaviour(std::make_unique<StageDriver>(gameScene)));
    // The first frame starts everything; it is no tick long, so the queue is untouched.
    Frame(0);
  }

  AnimEngine& anim() const { return driver_->anim; }
  FakePorts& ports() const { return driver_->ports; }
  /// The dialogue text on screen.
  const std::string& Serifu() const { return driver_->game.serifu->text; }

 private:
  StageDriver* driver_ = nullptr;
};
