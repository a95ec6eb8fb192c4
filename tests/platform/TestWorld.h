#pragma once
// A world over an empty resource search path, and a behaviour that records its callbacks.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "platform/World.h"
#include "tests/common/TempFolder.h"

namespace kstest {

/// Puts a file of a story folder into the resources under `resource`, so that a test does not
/// lean on the texts and pages of the built-in game.
inline void PutStoryFile(plat::Resources& resources, const std::string& path,
                         const std::string& resource) {
  std::ifstream in(path, std::ios::binary);
  resources.putFile(resource, std::string(std::istreambuf_iterator<char>(in), {}));
}

struct TestWorld {
  TempFolder folder;             // Mounted: tests put their layouts and clips here.
  std::vector<std::string> log;  // For recorders: outlives the world, whose end still calls them.
  plat::Resources resources;
  plat::World world{resources};
  plat::InputSnapshot input;

  TestWorld() { resources.mount(folder.path.string()); }
  void frame(float dt = 0.02f) { world.runFrame(dt, input); }
};

/// Appends "<tag>.<callback>" to a shared log for every lifecycle callback.
class Recorder : public plat::Behaviour {
 public:
  Recorder(std::vector<std::string>& log, std::string tag) : log_(log), tag_(std::move(tag)) {}
  void start() override { log_.push_back(tag_ + ".start"); }
  void update(float) override { log_.push_back(tag_ + ".update"); }
  void onDisable() override { log_.push_back(tag_ + ".disable"); }
  void onDestroy() override { log_.push_back(tag_ + ".destroy"); }
  void onFocus(bool focused) override { log_.push_back(tag_ + (focused ? ".focus" : ".blur")); }

 private:
  std::vector<std::string>& log_;
  std::string tag_;
};

inline Recorder& record(plat::SceneObject& object, std::vector<std::string>& log, std::string tag) {
  return static_cast<Recorder&>(
      object.addBehaviour(std::make_unique<Recorder>(log, std::move(tag))));
}

}  // namespace kstest
