#pragma once
// The transcript: JSON Lines of what happened, one object per event, each with "t" (the frame
// number) and "ev". It records scene loads ({"ev":"scene","name":...}) and log lines
// ({"ev":"log","level":...,"msg":...}); observers added with `addObserver` run at the end of
// every frame and read the scene graph to add their own events ("line", "choices", ...), so game
// code is not changed for them. Lines are flushed as they are written. Main thread only.

#include <cstdio>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class World;

class Transcript {
 public:
  /// Writes to `path`, or to stdout for "-"; nullptr (and a logged error) when it cannot open.
  static std::unique_ptr<Transcript> open(World& world, const std::string& path);
  /// Writes to `out` (not closed at the end); becomes the world's frame and scene observer and
  /// the log observer.
  Transcript(World& world, std::FILE* out, bool ownsFile = false);
  ~Transcript();
  Transcript(const Transcript&) = delete;
  Transcript& operator=(const Transcript&) = delete;

  /// One event at the current frame: {"t":frame,"ev":ev, ...fields in their order}.
  void write(std::string_view ev,
             const nlohmann::ordered_json& fields = nlohmann::ordered_json::object());

  /// Runs at the end of every frame, after the pending scene load.
  using Observer = std::function<void(Transcript&)>;
  void addObserver(Observer observer) { observers_.push_back(std::move(observer)); }

 private:
  World& world_;
  std::FILE* out_;
  bool ownsFile_;
  std::vector<Observer> observers_;
  std::string line_;  ///< Reused for every event.
};

}  // namespace plat
