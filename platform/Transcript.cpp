/*
 * Turns callbacks from the world, its sound and the log into lines of JSON, all passing through
 * `write`. The constructor installs the callbacks and the destructor removes them, so the world
 * must outlive the transcript. Observers added by the game run from the world's frame callback, in
 * the order they were added.
 */
#include "platform/Transcript.h"

#include <cerrno>
#include <cstring>

#include "platform/Log.h"
#include "platform/Sound.h"
#include "platform/World.h"

namespace plat {
namespace {

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Error: return "error";
    case LogLevel::Warning: return "warn";
    case LogLevel::Diagnostic: return "debug";
  }
  return "";
}

}  // namespace

std::unique_ptr<Transcript> Transcript::open(World& world, const std::string& path) {
  // Ownership stays at its default of false here, so the destructor leaves stdout open.
  if (path == "-") return std::make_unique<Transcript>(world, stdout);
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) {
    logError("transcript \"" + path + "\": " + std::strerror(errno));
    return nullptr;
  }
  return std::make_unique<Transcript>(world, file, true);
}

Transcript::Transcript(World& world, std::FILE* out, bool ownsFile)
    : world_(world), out_(out), ownsFile_(ownsFile) {
  world_.setSceneObserver([this] { write("scene", {{"name", world_.sceneName()}}); });
  world_.sound().setObserver([this](SoundChannel channel, const std::string& name, bool on) {
    write("sound", {{"channel", channelName(channel)}, {"name", name}, {"on", on}});
  });
  world_.setFrameObserver([this] {
    for (auto& observer : observers_) observer(*this);
  });
  setLogObserver([this](LogLevel level, std::string_view message) {
    // The transcript keeps what stderr shows: errors always, the rest by the `--log` level.
    if (level != LogLevel::Error && level > logThreshold()) return;
    write("log", {{"level", levelName(level)}, {"msg", std::string(message)}});
  });
}

Transcript::~Transcript() {
  // The callbacks hold `this`, so they are all removed before the file closes; a later log line
  // would otherwise write through a dead object.
  setLogObserver(nullptr);
  world_.setFrameObserver(nullptr);
  world_.setSceneObserver(nullptr);
  world_.sound().setObserver(nullptr);
  if (ownsFile_) std::fclose(out_);
}

void Transcript::write(std::string_view ev, const nlohmann::ordered_json& fields) {
  // The object is put together by hand so that "t" and "ev" come first: a scene named "a" at frame
  // 12 gives {"t":12,"ev":"scene","name":"a"}. Without fields the loop adds nothing and the line
  // is still complete.
  line_ = "{\"t\":";
  line_ += std::to_string(world_.frameNumber());
  line_ += ",\"ev\":";
  line_ += nlohmann::json(ev).dump();
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    line_ += ',';
    line_ += nlohmann::json(it.key()).dump();
    line_ += ':';
    // Replacement characters stand in for broken UTF-8 rather than failing the whole line.
    line_ += it.value().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  line_ += "}\n";
  std::fwrite(line_.data(), 1, line_.size(), out_);
  // Flushing each event lets a reader follow the run, and keeps the lines already written if the
  // process dies.
  std::fflush(out_);
}

}  // namespace plat
