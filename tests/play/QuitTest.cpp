// How a person ends a run: closing the window, or Ctrl+C in the terminal. Either is a clean exit
// that stores what was read.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "../platform/VirtualDisplay.h"
#include "Player.h"
#include "platform/KeyValueStore.h"

namespace {

using playtest::TempFolder;

// Starts the player through the shell (so that `env` can set its display) and returns its pid.
pid_t Spawn(const std::string& commandLine) {
  const std::string command = "exec " + commandLine;
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    return -1;
  return pid;
}

// Waits until the transcript shows a line, or a minute has passed.
bool LineShown(const std::filesystem::path& transcript) {
  for (int i = 0; i < 600; ++i) {
    if (playtest::ReadFile(transcript).find("\"ev\":\"line\"") != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

TEST(Quit, ClosingTheWindowOrCtrlCEndsCleanlyAndStoresTheLinesRead) {
  kstest::VirtualDisplay display;
  // A window's close button ends the loop as a signal does, through the same return from the
  // loop (the close itself is SDL's quit event, tested with the input); no window manager here
  // has a button to press, so the window is ended by a signal too.
  const struct {
    bool window;
    int signal;
  } cases[] = {{false, SIGINT}, {true, SIGTERM}};
  for (const auto& c : cases) {
    if (c.window && !display.name()) {
      std::cout << "Xvfb is not available: the window case is not run\n";
      continue;
    }
    TempFolder data;
    const auto transcript = data.path / "transcript.jsonl";
    const std::string mode =
        c.window ? "env SDL_VIDEODRIVER=x11 DISPLAY=" + *display.name() + " " : std::string();
    const pid_t pid =
        Spawn(mode + KS_BIN_DIR + "/kamishibai " + (c.window ? "" : "--headless --dt 0.0167 ") +
              "--scene Game --exec-scn -1 --autoplay --resources " +
              playtest::PackedStory().string() + " --data-dir " + data.path.string() +
              " --transcript " + transcript.string() + " 2>" + (data.path / "stderr.txt").string());
    ASSERT_GT(pid, 0);
    const bool shown = LineShown(transcript);
    kill(pid, c.signal);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(shown) << playtest::ReadFile(data.path / "stderr.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "window " << c.window;
    auto store = plat::KeyValueStore::openInFolder(data.path);
    ASSERT_TRUE(store);
    EXPECT_NE(store->get("KPW_Skip"), "") << "window " << c.window;
    EXPECT_NE(store->get("KPW_System"), "") << "window " << c.window;
  }
}

}  // namespace
