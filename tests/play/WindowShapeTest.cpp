// A window that changes shape, by a resize or by fullscreen, shows what a window started at that
// shape shows; F11 and Alt+Enter toggle fullscreen and the settings file keeps the choice. Played
// in a window on a virtual X server, changed from outside with xdotool, as a person would.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <functional>
#include <string>

#include "../platform/VirtualDisplay.h"
#include "../render/RenderFixture.h"
#include "Player.h"

namespace {

using kstest::Picture;
using playtest::TempFolder;

// The virtual display's size (VirtualDisplay starts Xvfb with this screen).
constexpr int kDisplayWidth = 1024, kDisplayHeight = 1400;

// What a command prints, or "" when it fails.
std::string Output(const std::string& command) {
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[256];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  return ::pclose(pipe) == 0 ? out : std::string();
}

bool HaveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

struct Shown {
  int status = -1;
  Picture shot;
  std::string errors;
};

/// Plays a fixed number of frames of the game scene with the bot, in a window on `display` (or
/// headless without one), and reads the screenshot taken at the end. `during` gets the window's
/// id once the window is there and changes it from outside while the game plays.
Shown Play(const std::optional<std::string>& display, const std::string& args,
           const std::filesystem::path& configHome,
           const std::function<void(const std::string& window)>& during = nullptr) {
  TempFolder scratch;
  const auto shot = scratch.path / "end.png";
  const auto errors = scratch.path / "stderr.txt";
  const std::string mode =
      display ? "env SDL_VIDEODRIVER=x11 DISPLAY=" + *display + " " : std::string("env ");
  const std::string command =
      "exec " + mode + "XDG_CONFIG_HOME=" + configHome.string() + " " + KS_BIN_DIR +
      "/kamishibai " + (display ? "" : "--headless ") +
      "--scene Game --exec-scn -1 --autoplay --dt 0.0167 --frames 120 --resources " +
      playtest::PackedStory().string() + " --data-dir " + scratch.path.string() + " --screenshot " +
      shot.string() + " " + args + " 2>" + errors.string();
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t pid = -1;
  Shown run;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    return run;
  if (during) {
    std::string window = Output("DISPLAY=" + *display +
                                " timeout 30 xdotool search --sync --name Kamishibai | head -n 1");
    if (!window.empty() && window.back() == '\n') window.pop_back();
    if (!window.empty()) during(window);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.shot = Picture::load(shot.string());
  run.errors = playtest::ReadFile(errors);
  return run;
}

int DifferingPixels(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  int differing = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const auto p = a.at(x, y), q = b.at(x, y);
      differing += (p.r != q.r || p.g != q.g || p.b != q.b) ? 1 : 0;
    }
  return differing;
}

void Xdotool(const std::string& display, const std::string& arguments) {
  const std::string command = "DISPLAY=" + display + " xdotool " + arguments;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(WindowShape, AResizedWindowShowsWhatAWindowStartedAtThatSizeShows) {
  kstest::VirtualDisplay display;
  if (!display.name() || !HaveXdotool()) GTEST_SKIP() << "needs Xvfb and xdotool";
  TempFolder config;
  const struct {
    const char* startedAt;
    int width, height;
  } cases[] = {{"768x1148", 1000, 600}, {"768x1148", 540, 1200}, {"540x1200", 1000, 600}};
  for (const auto& c : cases) {
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    SCOPED_TRACE(std::string(c.startedAt) + " resized to " + size);
    const Shown started = Play(display.name(), "--screen " + size, config.path);
    const Shown resized =
        Play(display.name(), std::string("--screen ") + c.startedAt, config.path,
             [&](const std::string& window) {
               Xdotool(*display.name(), "windowsize " + window + " " + std::to_string(c.width) +
                                            " " + std::to_string(c.height));
             });
    ASSERT_EQ(started.status, 0) << started.errors;
    ASSERT_EQ(resized.status, 0) << resized.errors;
    ASSERT_EQ(started.shot.width, c.width);
    EXPECT_EQ(DifferingPixels(resized.shot, started.shot), 0);
  }
}

TEST(WindowShape, F11AndAltEnterToggleFullscreenAndTheSettingsFileKeepsIt) {
  kstest::VirtualDisplay display;
  if (!display.name() || !HaveXdotool()) GTEST_SKIP() << "needs Xvfb and xdotool";
  TempFolder config;
  const auto settings = config.path / "kamishibai" / "settings.conf";
  config.put("kamishibai/settings.conf", "# mine\nweb_url = http://127.0.0.1:8080/\n");
  const std::string full = std::to_string(kDisplayWidth) + "x" + std::to_string(kDisplayHeight);
  // A headless screen of the display's size draws what the fullscreen window must show.
  const Shown displaySized = Play(std::nullopt, "--screen " + full, config.path);
  ASSERT_EQ(displaySized.status, 0) << displaySized.errors;

  // Each run presses its key once the window is there, then plays to its end; the settings file
  // then holds the choice under the lines it had.
  const struct {
    const char* keys;
    bool fullscreen;
  } presses[] = {{"F11", true}, {"alt+Return", false}};
  TempFolder noSettings;
  const Shown windowed = Play(display.name(), "--screen 768x1148", noSettings.path);
  for (const auto& p : presses) {
    SCOPED_TRACE(p.keys);
    const Shown pressed = Play(display.name(), "", config.path, [&](const std::string& window) {
      Xdotool(*display.name(), "key --window " + window + " " + p.keys);
    });
    ASSERT_EQ(pressed.status, 0) << pressed.errors;
    EXPECT_EQ(DifferingPixels(pressed.shot, p.fullscreen ? displaySized.shot : windowed.shot), 0);
    EXPECT_EQ(playtest::ReadFile(settings),
              std::string("# mine\nweb_url = http://127.0.0.1:8080/\n") +
                  "fullscreen = " + (p.fullscreen ? "true" : "false") + "\n");
    // The next start comes up as the player left it, without a key.
    if (p.fullscreen) {
      const Shown kept = Play(display.name(), "", config.path);
      EXPECT_EQ(DifferingPixels(kept.shot, displaySized.shot), 0);
    }
  }
}

}  // namespace
