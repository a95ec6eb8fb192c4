// kamishibai: the player. Flags and start-up only; the game lives in the subsystem folders.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "content/BundleList.h"
#include "content/PersistAsset.h"
#include "menu/MenuBox.h"
#include "persist/Save.h"
#include "platform/Backend.h"
#include "platform/Files.h"
#include "platform/FloatChars.h"
#include "platform/FrameDriver.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/MainLoop.h"
#include "platform/Resources.h"
#include "platform/ScriptedInput.h"
#include "platform/Settings.h"
#include "platform/Sound.h"
#include "platform/Transcript.h"
#include "platform/World.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/WebAudioDevice.h"
#else
#include "platform/sdl/MixerDevice.h"
#endif
#include "platform/sdl/SdlBackend.h"
#include "scene/Autoplay.h"
#include "scene/GameContext.h"
#include "scene/GameTranscript.h"
#include "scene/SplashAnim.h"
#include "scene/StoryReload.h"
#include "tools/StoryFolder.h"
#include "tools/StoryWatch.h"

namespace {

constexpr const char* kSplashScene = "Splash";
constexpr const char* kTitleScene = "Title";
constexpr const char* kLoadingScene = "Loading";

constexpr const char* kUsage =
    "usage: kamishibai [options]\n"
    "Plays the built-in story in a window; click, tap or press Space, Enter or Page Down to go\n"
    "on, Escape or a right click for the menu, Ctrl (held) or Tab to skip read lines, H or a\n"
    "middle click to hide the window, the wheel up or Page Up for the backlog, A for\n"
    "auto-forward, M to mute the sound, F11 or Alt+Enter for fullscreen (both kept in the\n"
    "settings file); close the window to quit.\n"
    "\n"
    "  --resources DIR_OR_ZIP    mount over the built-in resources (repeatable, earlier wins)\n"
    "  --story DIR               play a story folder from its sources\n"
    "  --watch                   reload the story folder when a file changes (without\n"
    "                            --story: the built-in story's sources, in a build tree)\n"
    "  --data-dir DIR            where saves and downloads live (default: XDG data home)\n"
    "  --headless                no window; draw offscreen\n"
    "  --screen WxH              screen (window) size in pixels\n"
    "  --platform desktop|android|ios\n"
    "  --scene NAME              start in this scene\n"
    "  --exec-scn N              with --scene: -1..-3 start part one, two, the afterword;\n"
    "                            0..9 resume that save slot\n"
    "  --dt SECONDS              fixed frame time (above 0); runs as fast as it can\n"
    "  --frames N                stop after N frames\n"
    "  --until-idle              stop when the game waits for input autoplay will not give\n"
    "  --autoplay[=POLICY]       tap through; choices by first, last, random:SEED or a list\n"
    "  --input FILE              scripted input (JSON Lines: tap, hold, drag, pinch, key, wheel)\n"
    "  --transcript FILE|-       JSON Lines of what the game shows\n"
    "  --screenshot FILE.png     write the screen at exit\n"
    "  --screenshot-every N DIR  write a screenshot every N frames into DIR\n"
    "  --log error|warn|debug    what reaches stderr\n"
    "  --lang jp|en|th           change the language: download it in the loading scene\n"
    "  --server-url URL, --web-url URL\n"
    "  -h, --help                this text\n"
    "  --version                 the version\n";

struct Flags {
  bool help = false;
  bool version = false;
  bool headless = false;
  plat::LoopOptions loop;
  std::vector<std::string> resources;
  std::optional<std::string> story;
  bool watch = false;
  std::optional<std::string> dataDir;
  std::optional<std::string> scene;
  std::optional<std::string> lang;
  std::optional<int> execScn;
  std::optional<std::string> transcript;
  std::optional<AutoplayPolicy> autoplay;
  std::optional<std::string> input;
  plat::LogLevel log = plat::LogLevel::Error;
  bool logForced = false;
  plat::SettingsFlags settings;
  plat::BackendOptions backend;
};

// A start-up failure, or a scripted input that cannot go on: main prints it as one line and exits
// with status 1.
struct StartupError {
  std::string reason;
};

template <class T>
T number(std::string_view flag, std::string_view text, T lo, T hi) {
  T value{};
  auto [end, ec] = plat::fromChars(text.data(), text.data() + text.size(), value);
  // NaN compares false with both bounds, so it needs its own test.
  bool finite = true;
  if constexpr (std::is_floating_point_v<T>) finite = std::isfinite(value);
  if (ec != std::errc() || end != text.data() + text.size() || !finite || value < lo || value > hi)
    throw StartupError{std::string(flag) + ": not a number in range: \"" + std::string(text) +
                       "\""};
  return value;
}

void parseScreen(std::string_view text, plat::BackendOptions& backend) {
  const auto x = text.find('x');
  if (x == std::string_view::npos)
    throw StartupError{"--screen: expected WIDTHxHEIGHT, got \"" + std::string(text) + "\""};
  backend.screenWidth = number("--screen", text.substr(0, x), 1, 16384);
  backend.screenHeight = number("--screen", text.substr(x + 1), 1, 16384);
}

Flags parseFlags(int argc, char** argv) {
  Flags f;
  std::vector<std::string_view> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::optional<std::string_view> inlineValue;
    if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      inlineValue = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    }
    auto value = [&]() -> std::string_view {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= args.size()) throw StartupError{std::string(arg) + ": needs a value"};
      return args[++i];
    };
    if (arg == "--help" || arg == "-h") f.help = true;
    else if (arg == "--version") f.version = true;
    else if (arg == "--headless") f.headless = true;
    else if (arg == "--autoplay") {
      // The policy is optional, so it only ever comes after "=".
      std::string error;
      f.autoplay = ParseAutoplayPolicy(inlineValue.value_or(""), error);
      if (!f.autoplay) throw StartupError{error};
    } else if (arg == "--until-idle") f.loop.untilIdle = true;
    // Any frame time above 0 will do; longer than 10 s is no frame.
    else if (arg == "--dt")
      f.loop.fixedDt = number("--dt", value(), std::numeric_limits<float>::min(), 10.0f);
    else if (arg == "--frames")
      f.loop.maxFrames = number<std::uint64_t>("--frames", value(), 1, UINT64_MAX);
    else if (arg == "--input") f.input = std::string(value());
    else if (arg == "--resources") f.resources.emplace_back(value());
    else if (arg == "--story") f.story = std::string(value());
    else if (arg == "--watch") f.watch = true;
    else if (arg == "--data-dir") f.dataDir = std::string(value());
    else if (arg == "--scene") f.scene = std::string(value());
    else if (arg == "--lang") {
      f.lang = std::string(value());
      if (!IsLanguageCode(*f.lang))
        throw StartupError{"--lang: expected jp, en or th, got \"" + *f.lang + "\""};
    }
    // -3..-1 start a part, 0..9 resume a slot; anything else has no meaning to the game scene.
    else if (arg == "--exec-scn")
      f.execScn = number("--exec-scn", value(), -3, 9);
    else if (arg == "--transcript") f.transcript = std::string(value());
    else if (arg == "--server-url") f.settings.serverUrl = std::string(value());
    else if (arg == "--web-url") f.settings.webUrl = std::string(value());
    else if (arg == "--screen") parseScreen(value(), f.backend);
    else if (arg == "--screenshot") f.loop.screenshotAtExit = std::string(value());
    else if (arg == "--screenshot-every") {
      f.loop.screenshotEvery = number<std::uint64_t>("--screenshot-every", value(), 1, UINT64_MAX);
      if (i + 1 >= args.size())
        throw StartupError{"--screenshot-every: needs a folder after the count"};
      f.loop.screenshotDir = std::string(args[++i]);
    } else if (arg == "--log") {
      const auto level = value();
      if (level == "error") f.log = plat::LogLevel::Error;
      else if (level == "warn") f.log = plat::LogLevel::Warning;
      else if (level == "debug") f.log = plat::LogLevel::Diagnostic, f.logForced = true;
      else
        throw StartupError{"--log: expected error, warn or debug, got \"" + std::string(level) +
                           "\""};
    } else if (arg == "--platform") {
      const auto kind = value();
      if (kind == "desktop") f.backend.platform = plat::PlatformKind::Desktop;
      else if (kind == "android") f.backend.platform = plat::PlatformKind::Android;
      else if (kind == "ios") f.backend.platform = plat::PlatformKind::Ios;
      else
        throw StartupError{"--platform: expected desktop, android or ios, got \"" +
                           std::string(kind) + "\""};
    } else {
      throw StartupError{"unknown option \"" + std::string(arg) + "\""};
    }
  }
  f.backend.headless = f.headless;
  return f;
}

std::vector<plat::InputStep> readInputScript(const std::string& path) {
  std::string text, error;
  if (!plat::readWholeFile(path, text, &error))
    throw StartupError{"--input: cannot read \"" + path + "\": " + error};
  auto steps = plat::parseInputScript(text, path, error);
  if (!steps) throw StartupError{error};
  return std::move(*steps);
}

/// A component on an object of its own that survives scene changes, so its busy state counts
/// when the loop waits for the world to idle.
template <class T, class... Args>
T& addSurvivor(plat::World& world, const char* name, Args&&... args) {
  plat::SceneObject& holder = world.createObject(name);
  world.dontDestroyOnLoad(holder);
  return static_cast<T&>(holder.addBehaviour(std::make_unique<T>(std::forward<Args>(args)...)));
}

/// Screenshots go into folders that exist when the run starts, not after a long run that ends
/// on a typing mistake.
void checkScreenshotFolders(const plat::LoopOptions& loop) {
  if (!loop.screenshotAtExit.empty()) {
    const std::filesystem::path file(loop.screenshotAtExit);
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
      throw StartupError{"--screenshot: no folder \"" + folder.string() + "\" to write into"};
  }
  if (loop.screenshotEvery > 0) {
    std::error_code ec;
    std::filesystem::create_directories(loop.screenshotDir, ec);
    if (ec)
      throw StartupError{"--screenshot-every: cannot create \"" + loop.screenshotDir +
                         "\": " + ec.message()};
  }
}

/// A window, or headless the offscreen renderer; headless without SDL a backend that draws
/// nothing. Without a display the run cannot be what was asked for: a start-up error.
std::unique_ptr<plat::Backend> createBackend(const Flags& flags, const plat::Settings& settings) {
  // A headless run that writes no screenshot has no one to draw for: proofreading a story then
  // runs at the speed of the game logic. The scene graph, and so the transcript, is the same.
  const bool wantPixels =
      !flags.headless || !flags.loop.screenshotAtExit.empty() || flags.loop.screenshotEvery > 0;
  if (!wantPixels) return plat::createNullBackend(flags.backend);
  plat::BackendOptions options = flags.backend;
  // The window comes back as the player left it.
  options.fullscreen = settings.fullscreen;
  options.fullscreenChanged = [](bool on) {
    plat::playerSettings().fullscreen = on;
    plat::storeSetting("fullscreen", on ? "true" : "false");
  };
  std::string error;
  if (auto backend = plat::createSdlBackend(options, &error)) return backend;
  if (!flags.headless) throw StartupError{error};
  plat::logError(error);
  return plat::createNullBackend(flags.backend);
}

/// A story folder in front of everything, its sources packed in memory as `build` packs them.
void mountStory(plat::Resources& resources, const std::string& dir) {
  if (std::string reason; !plat::canListFolder(dir, &reason))
    throw StartupError{"--story: cannot read the folder \"" + dir + "\": " + reason};
  for (const LintFinding& f : MountStory(resources, dir).findings) {
    if (f.error) throw StartupError{FormatFinding(f)};
    plat::logAt(plat::LogLevel::Warning, f.file, f.line, f.message);
  }
}

/// `--watch`: the story folder's changes, packed again as they come in, reach the scene on screen
/// through its live-reload component. A change wakes a loop that sleeps while the game idles.
void watchStory(plat::World& world, plat::Resources& resources, const std::string& dir,
                plat::Backend& backend) {
  auto watch = std::make_shared<StoryWatch>(resources, dir, [&backend] { backend.wake(); });
  addSurvivor<StoryReload>(world, "StoryReload", [watch] {
    const std::optional<StoryWatch::Change> change = watch->Poll();
    return change ? change->Remade() : std::vector<std::string>{};
  });
}

/// Everything a run holds, on the heap: in a page the frames run after `run` has returned. The
/// scripted input is a component of the context's world and ends with it.
struct Session {
  GameContext context;
  plat::ScriptedInput* script = nullptr;
};

/// Everything before the first frame: resources, backend, store, world, the first scene.
std::unique_ptr<Session> start(const Flags& flags) {
  plat::setLogThreshold(flags.log);
  plat::forceDiagnosticLog(flags.logForced);
  std::vector<plat::InputStep> steps;
  if (flags.input) steps = readInputScript(*flags.input);
  checkScreenshotFolders(flags.loop);

  auto session = std::make_unique<Session>();
  GameContext& context = session->context;
  plat::Resources& resources = context.resources;
  // Earlier --resources flags win, the built-in resources come last.
  for (const auto& mount : flags.resources) {
    // A path that is not there is the usual mistake: say so in one line rather than two.
    std::error_code ec;
    if (!std::filesystem::exists(mount, ec))
      throw StartupError{"cannot mount resources \"" + mount + "\": no such folder or file"};
    if (std::string reason;
        std::filesystem::is_directory(mount, ec) && !plat::canListFolder(mount, &reason))
      throw StartupError{"cannot mount resources \"" + mount + "\": " + reason};
    if (!resources.mount(mount)) throw StartupError{"cannot mount resources \"" + mount + "\""};
  }
  if (!resources.mountBuiltIn()) throw StartupError{"cannot mount the built-in resources"};
  // Watching without a story folder plays the built-in story from the sources it was built from.
  std::optional<std::string> story = flags.story;
  if (flags.watch && !story && !(story = plat::Resources::builtInStorySources()))
    throw StartupError{
        "--watch: no sources of the built-in story beside this player (an installed copy has "
        "none); give --story DIR"};
  if (story) mountStory(resources, *story);
  // The content manager reads the URLs when it is created, which the splash or a scene does later.
  const plat::Settings settings = plat::playerSettings() = plat::loadSettings(flags.settings);
  // Before the data folder: a run that cannot show anything leaves nothing behind.
  context.backend = createBackend(flags, settings);
  std::unique_ptr<plat::Backend>& backend = context.backend;

  const std::optional<std::filesystem::path> dataDir = plat::dataDirectory(flags.dataDir);
  if (!dataDir)
    throw StartupError{
        "no data folder: neither XDG_DATA_HOME nor HOME is an absolute path; give --data-dir DIR"};
  std::string storeError;
  context.store = plat::KeyValueStore::openInFolder(*dataDir, &storeError);
  if (!context.store) throw StartupError{"cannot open the data store: " + storeError};
  context.SetSettings({.serverUrl = settings.serverUrl,
                       .webUrl = settings.webUrl,
                       .dataPath = dataDir->string(),
                       .slotPicturesPath = (*dataDir / "slots").string()});
  // Downloaded bundles go in front of every other mount, before anything is read.
  PersistAsset::MountStoredBundles(*context.store, resources);

  plat::World& world = context.BuildWorld();
  // The sound device opens at the first sound; the volumes and the mute are the player's.
#ifdef __EMSCRIPTEN__
  world.sound().setDeviceOpener(plat::openWebAudioDevice);
#else
  world.sound().setDeviceOpener(plat::openMixerDevice);
#endif
  world.sound().setVolumes(settings.volumes);
  world.sound().setMuteObserver([](bool mute) {
    plat::playerSettings().volumes.mute = mute;
    plat::storeSetting("mute", mute ? "true" : "false");
  });
  if (flags.watch) watchStory(world, resources, *story, *backend);

  std::unique_ptr<plat::Transcript>& transcript = context.transcript;
  if (flags.transcript) {
    transcript = plat::Transcript::open(world, *flags.transcript);
    if (!transcript)
      throw StartupError{"cannot write the transcript \"" + *flags.transcript + "\""};
    WatchGameScene(*transcript, world);
  }

  world.setFullscreenSwitch([&backend](bool on) { backend->setFullscreen(on); });
  world.setScreenPicture([&backend](int width) { return backend->screenPicture(width); });
  const bool windowed = !flags.headless;
  // Headless runs and tests start no browser: the transcript records the address instead.
  world.setUrlOpener([&backend, &transcript, windowed](const std::string& address) {
    if (windowed) return backend->openUrl(address);
    if (transcript) transcript->write("url", {{"address", address}});
    return true;
  });

  std::string scene;
  if (flags.scene) {
    // Skipping the splash skips where the system data is made: make it here, as the splash would.
    scene = *flags.scene;
    Save& save = CreateSave(world);
    if (flags.execScn) save.ExecScn = *flags.execScn;
  } else if (flags.lang) {
    scene = kLoadingScene;
    CreateSave(world);
  } else {
    if (flags.execScn)
      plat::logWarning("--exec-scn is for a run that starts with --scene; it is ignored");
    scene = kSplashScene;
  }
  if (flags.lang) {
    // As the menu's language action: the loading scene downloads that language's content.
    PersistAsset& manager = PersistAsset::instance(world);
    manager.Lang = *flags.lang;
    manager.task = PersistAsset::Task::ChangeLang;
  }
  if (!resources.exists("scenes/" + scene, plat::ResourceKind::Json))
    throw StartupError{"no scene \"" + scene + "\" in the resources"};
  if (!world.loadSceneNow(scene)) throw StartupError{"cannot load the scene \"" + scene + "\""};

  plat::LoopOptions loop = flags.loop;
  loop.windowed = windowed;
  loop.pacedByHost = plat::kHostPacesFrames;
  loop.wakeable = flags.watch;
  plat::MainLoop& mainLoop = context.StartLoop(loop);
  plat::endLoopsOnSignals();
  plat::ScriptedInput*& script = session->script;
  if (flags.input) {
    script =
        &addSurvivor<plat::ScriptedInput>(world, "ScriptedInput", std::move(steps), *flags.input);
    if (transcript)
      transcript->addObserver([script](plat::Transcript& out) {
        if (auto step = script->takeStartedStep()) out.write("input", {{"step", *step}});
      });
  }
  Autoplay* bot = flags.autoplay
                      ? &addSurvivor<Autoplay>(world, "Autoplay", *flags.autoplay,
                                               scene == kSplashScene || scene == kTitleScene)
                      : nullptr;
  // The bot waits until the script has played its last step.
  if (bot && script) bot->enabled = false;
  if (bot || script)
    mainLoop.setInputSource([bot, script](plat::InputSnapshot& input) {
      if (script) script->feed(input);
      if (bot && (!script || script->finished())) {
        bot->enabled = true;
        bot->Feed(input);
      }
    });
  return session;
}

/// After the last frame: the exit screenshot, then the game ends and stores what it holds.
int finish(std::unique_ptr<Session> session) {
  const plat::LoopResult result = session->context.loop().finish();
  const std::string failure = session->script ? session->script->failure() : "";
  session.reset();
  if (!failure.empty()) {
    std::fprintf(stderr, "kamishibai: %s\n", failure.c_str());
    return 1;
  }
  // The backend has logged the one line that says why.
  return result.screenshotFailed ? 1 : 0;
}

int run(const Flags& flags) {
  if (flags.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (flags.version) {
    std::puts("kamishibai " KS_VERSION);
    return 0;
  }
  auto session = std::make_shared<std::unique_ptr<Session>>(start(flags));
  // A headless run on a fixed frame time goes as fast as it can, in a page as on a desktop.
  const bool fast = flags.headless && flags.loop.fixedDt.has_value();
  return plat::driveFrames({[session] { return (*session)->context.loop().step(); },
                            [session] { return finish(std::move(*session)); }},
                           fast);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(parseFlags(argc, argv));
  } catch (const StartupError& e) {
    std::fprintf(stderr, "kamishibai: %s\n", e.reason.c_str());
    return 1;
  } catch (const std::filesystem::filesystem_error& e) {
    // A file-system call that was not asked for its error still ends in one line.
    std::fprintf(stderr, "kamishibai: \"%s\": %s\n", e.path1().c_str(), e.code().message().c_str());
    return 1;
  }
}
