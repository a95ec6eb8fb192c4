// kamishibai-soak: the built-in demo played again and again in one process, drawn as a window
// would draw it (the offscreen software renderer), to show what a long session leaves behind.
//
// Each playthrough starts at the waiting title: a tap, the title choice of the next part (part
// one, part two, the afterword, in turn), the menu opened and closed, a save into one of two slots,
// back to the title through the menu, the load choice and that slot, and then the bot plays the
// resumed game to its part end with a new `random:SEED` policy, back to the title. After each
// playthrough it prints resident memory (RSS and PSS), open file descriptors and textures.
//
// With --check the run fails (exit 1) when the descriptors or textures after the last playthrough
// differ from those after the baseline playthrough (the tenth, or the fourth in a run of ten or
// fewer: both end at the title after part one). Memory is reported, never asserted.
#include <dirent.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/MainLoop.h"
#include "platform/Resources.h"
#include "platform/ScriptedInput.h"
#include "platform/World.h"
#include "platform/sdl/SdlBackend.h"
#include "scene/Autoplay.h"
#include "scene/Common.h"
#include "scene/GameContext.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kUsage = "usage: kamishibai-soak PLAYTHROUGHS [--check]\n";
// Far more frames than any step of a playthrough takes: a run that stops moving fails instead of
// hanging.
constexpr std::uint64_t kFrameLimit = 100000;

struct Failure {
  std::string reason;
};

struct Sample {
  long rssKiB = 0, pssKiB = 0;
  int descriptors = 0;
  std::size_t textures = 0;
};

/// A "Key:  N kB" figure of a /proc file, or 0.
long ProcKiB(const char* file, std::string_view key) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == ':') {
      std::string_view rest(line);
      rest.remove_prefix(key.size() + 1);
      while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
      long value = 0;
      std::from_chars(rest.data(), rest.data() + rest.size(), value);
      return value;
    }
  return 0;
}

int OpenDescriptors() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') ++count;
    closedir(dir);
    --count;  // the one opendir holds
  }
  return count;
}

class Soak {
 public:
  explicit Soak(const fs::path& dataDir) : context_({.dataPath = dataDir.string()}) {
    if (!context_.resources.mountBuiltIn()) throw Failure{"cannot mount the built-in resources"};
    plat::BackendOptions options;
    options.headless = true;
    std::string error;
    context_.backend = plat::createSdlBackend(options, &error);
    if (!context_.backend) throw Failure{error};
    context_.store = plat::KeyValueStore::openInFolder(dataDir, &error);
    if (!context_.store) throw Failure{"cannot open the data store: " + error};
    world_ = &context_.BuildWorld();
    world_->setUrlOpener([](const std::string&) { return true; });
    if (!world_->loadSceneNow("Splash")) throw Failure{"cannot load the splash"};
    plat::LoopOptions loop;
    loop.fixedDt = Common::IntervalSec;
    loop_ = &context_.StartLoop(loop);
    loop_->setInputSource([this](plat::InputSnapshot& input) {
      if (script_) script_->feed(input);
      if (bot_) bot_->Feed(input);
    });
    RunUntil([this] { return world_->sceneName() == "Title" && world_->idle(); });
  }

  void Playthrough(int k) {
    static const char* const kParts[] = {"第一部", "第二部", "あとがき"};
    // Two slots in turn: from the third playthrough on every save overwrites and asks first, so
    // every page has been shown before the baseline.
    const std::string slot = "@SaveBox[" + std::to_string(k % 2) + "]/Button";
    const bool overwrite = k >= 2;
    std::vector<json> steps = {{{"tap", json::array({384, 900})}},
                               {{"tap", kParts[k % 3]}},
                               {{"tap", "@BtnMenu"}},
                               {{"tap", "@CloseBtn"}},
                               {{"tap", "@BtnMenu"}},
                               {{"tap", "セーブ"}},
                               {{"tap", slot}}};
    if (overwrite) steps.push_back({{"tap", "OK"}});
    for (const json& step :
         {json{{"tap", "@CloseBtn"}}, json{{"tap", "@BtnMenu"}}, json{{"tap", "タイトルへ"}},
          json{{"tap", json::array({384, 900})}}, json{{"tap", "つづきから"}}, json{{"tap", slot}}})
      steps.push_back(step);
    Script(steps);
    if (world_->sceneName() != "Game") throw Failure{"the saved game did not load"};
    AutoplayPolicy policy;
    policy.kind = AutoplayPolicy::Kind::Random;
    policy.seed = static_cast<std::uint32_t>(1000 + k);
    plat::SceneObject& holder = Survivor("Autoplay");
    bot_ = &static_cast<Autoplay&>(
        holder.addBehaviour(std::make_unique<Autoplay>(policy, /*playTitle=*/false)));
    RunUntil([this] { return world_->sceneName() == "Title" && world_->idle(); });
    bot_ = nullptr;
    world_->destroy(holder);
    // The title's own animations go on drawing; a few seconds of them let the texture cache
    // free what the game left, so every sample is taken in the same state.
    for (int n = 0; n < 300; ++n) Step();
  }

  Sample Measure() const {
    Sample s;
    s.rssKiB = ProcKiB("/proc/self/status", "VmRSS");
    s.pssKiB = ProcKiB("/proc/self/smaps_rollup", "Pss");
    s.descriptors = OpenDescriptors();
    s.textures = context_.backend->textureCount();
    return s;
  }

 private:
  plat::SceneObject& Survivor(const char* name) {
    plat::SceneObject& holder = world_->createObject(name);
    world_->dontDestroyOnLoad(holder);
    return holder;
  }

  void Step() {
    ++frames_;
    if (!loop_->step())
      throw Failure{"the run stopped in the scene \"" + world_->sceneName() + "\""};
  }

  template <class Done>
  void RunUntil(Done done) {
    const std::uint64_t start = frames_;
    do Step();
    while (!done() && frames_ - start < kFrameLimit);
    if (!done()) throw Failure{"no progress in the scene \"" + world_->sceneName() + "\""};
  }

  /// Plays the steps to their end and waits for the world to idle.
  void Script(const std::vector<json>& steps) {
    std::string text, error;
    for (const json& step : steps) text += step.dump() + "\n";
    auto parsed = plat::parseInputScript(text, "soak", error);
    if (!parsed) throw Failure{error};
    plat::SceneObject& holder = Survivor("ScriptedInput");
    script_ = &static_cast<plat::ScriptedInput&>(
        holder.addBehaviour(std::make_unique<plat::ScriptedInput>(std::move(*parsed), "soak")));
    RunUntil([this] { return script_->finished() || !script_->failure().empty(); });
    const std::string failure = script_->failure();
    script_ = nullptr;
    world_->destroy(holder);
    if (!failure.empty()) throw Failure{failure};
    RunUntil([this] { return world_->idle(); });
  }

  GameContext context_;
  plat::World* world_ = nullptr;
  plat::MainLoop* loop_ = nullptr;
  plat::ScriptedInput* script_ = nullptr;
  Autoplay* bot_ = nullptr;
  std::uint64_t frames_ = 0;
};

int Run(int count, bool check) {
  char pattern[] = "/tmp/kamishibai-soak-XXXXXX";
  if (!mkdtemp(pattern)) throw Failure{"cannot create a data folder"};
  const fs::path dataDir = pattern;
  // The baseline ends the same part as the last playthrough does, so the title shows the same.
  const int baseline = count > 10 ? 10 - ((10 - count) % 3 + 3) % 3 : count > 6 ? count - 6 : 1;
  Sample first, last;
  int status = 0;
  {
    Soak soak(dataDir);
    for (int k = 0; k < count; ++k) {
      soak.Playthrough(k);
      const Sample s = soak.Measure();
      std::printf("playthrough %d: rss %ld KiB, pss %ld KiB, descriptors %d, textures %zu\n", k + 1,
                  s.rssKiB, s.pssKiB, s.descriptors, s.textures);
      std::fflush(stdout);
      if (k + 1 == baseline) first = s;
      last = s;
    }
  }
  fs::remove_all(dataDir);
  if (count >= baseline) {
    const double growth =
        first.pssKiB > 0 ? 100.0 * (last.pssKiB - first.pssKiB) / first.pssKiB : 0.0;
    std::printf("after %d and %d: pss %+.1f %%, descriptors %d and %d, textures %zu and %zu\n",
                baseline, count, growth, first.descriptors, last.descriptors, first.textures,
                last.textures);
    if (check && (first.descriptors != last.descriptors || first.textures != last.textures)) {
      std::fprintf(stderr, "kamishibai-soak: descriptors or textures grew\n");
      status = 1;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 0;
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--check") check = true;
    else if (auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), count);
             ec != std::errc() || end != arg.data() + arg.size() || count < 1) {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (count < 1) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    return Run(count, check);
  } catch (const Failure& f) {
    std::fprintf(stderr, "kamishibai-soak: %s\n", f.reason.c_str());
    return 1;
  }
}
