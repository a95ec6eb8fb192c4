// The player binary's flags, run as a person or a script would run it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <tuple>

#include "TestWorld.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  // Stays at -1, which no exit code can be, unless the command line ended by exiting.
  int status = -1;
  std::string output;  // stdout and stderr together.
};

/// Runs a shell command line, stdout and stderr together.
Outcome shell(const std::string& commandLine) {
  // The redirection binds to the last command of the line. In "cd DIR && player" it covers the
  // player but not the cd.
  const std::string command = commandLine + " 2>&1";
  Outcome run;
  // The line goes through the system shell, which splits the arguments and handles cd, && and
  // leading variable assignments that the tests below rely on.
  std::FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  // Closing waits for the command and yields a wait status, not an exit code, hence the macros.
  // The output is read to its end first, so a child with much to say is not stuck on a full pipe.
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// KS_BIN_DIR must come from the build as a string literal naming the folder that holds the player
// binary.
const std::string kPlayer = std::string(KS_BIN_DIR) + "/kamishibai";

// Gives the run a data folder of its own, so it neither sees nor changes what another run or the
// user has saved. The folder object lives until the player has exited, because shell() waits for
// it. Cases that test the data folder itself must call shell() directly.
Outcome kamishibai(const std::string& args) {
  kstest::TempFolder data;
  return shell(kPlayer + " --data-dir " + data.path.string() + " " + args);
}

TEST(App, HeadlessRunWritesATranscriptAndEndsCleanly) {
  const Outcome run =
      kamishibai("--headless --scene PlatformTest --dt 0.02 --frames 100 --transcript -");
  EXPECT_EQ(run.status, 0) << run.output;
  // The whole output is compared, and it includes stderr, so a stray warning fails the test as
  // well as a wrong transcript.
  EXPECT_EQ(run.output, "{\"t\":0,\"ev\":\"scene\",\"name\":\"PlatformTest\"}\n");
}

// The player reads its built-in resources from share/kamishibai beside its bin folder, wherever
// the two are copied: run from an empty folder it plays; without them it stops with a reason.
TEST(App, FindsTheBuiltInResourcesBesideItsOwnBinary) {
  // The binary's copy, its data and the working directory are kept apart, so resources can't be
  // found by way of the current folder.
  kstest::TempFolder copy, data, empty;
  fs::create_directories(copy.path / "bin");
  // A real copy, not a link: a link could be resolved back to the build folder, where the
  // resources are present.
  fs::copy_file(kPlayer, copy.path / "bin/kamishibai");
  const std::string run = "cd " + empty.path.string() + " && " +
                          (copy.path / "bin/kamishibai").string() + " --data-dir " +
                          data.path.string() + " --headless --scene Game --exec-scn -1 --dt 0.02 " +
                          "--autoplay --frames 400 --transcript -";
  // Has to run before the share folder is made below, as it is the half of the test that expects
  // failure.
  const Outcome without = shell(run);
  EXPECT_EQ(without.status, 1);
  EXPECT_NE(without.output.find("cannot mount the built-in resources"), std::string::npos)
      << without.output;

  fs::create_directories(copy.path / "share");
  fs::create_directory_symlink(fs::path(KS_BIN_DIR) / "../share/kamishibai",
                               copy.path / "share/kamishibai");
  const Outcome with = shell(run);
  EXPECT_EQ(with.status, 0) << with.output;
  // A spoken line in the transcript shows that the game scene played, not merely that mounting
  // worked. The run has 400 frames of 0.02 s, or 8 s of game time, to reach one.
  EXPECT_NE(with.output.find("\"ev\":\"line\""), std::string::npos) << with.output;
}

TEST(App, UntilIdleStopsOnAQuietScene) {
  kstest::TempFolder out;
  const std::string shot = (out.path / "end.png").string();
  // No frame limit is given, so idleness is what must end this run. A scene that stays busy would
  // show as a hanging test.
  const Outcome run =
      kamishibai("--headless --scene PlatformTest --until-idle --dt 0.02 --screenshot " + shot);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(std::filesystem::exists(shot)) << run.output;
}

TEST(App, StartupErrorsExitWithOneLineReason) {
  // The equals form passes values that begin with a dash. NaN has its own case because it compares
  // false with both ends of a range, so a check for "below the minimum or above the maximum" would
  // let it through.
  const std::pair<const char*, const char*> cases[] = {
      {"--bogus", "kamishibai: unknown option \"--bogus\"\n"},
      {"--dt", "kamishibai: --dt: needs a value\n"},
      {"--dt 0", "kamishibai: --dt: not a number in range: \"0\"\n"},
      {"--dt nan", "kamishibai: --dt: not a number in range: \"nan\"\n"},
      {"--dt=-inf", "kamishibai: --dt: not a number in range: \"-inf\"\n"},
      {"--dt inf", "kamishibai: --dt: not a number in range: \"inf\"\n"},
      {"--headless --scene PlatformTest --screenshot /no/such/dir/end.png",
       "kamishibai: --screenshot: no folder \"/no/such/dir\" to write into\n"},
      {"--frames=-3", "kamishibai: --frames: not a number in range: \"-3\"\n"},
      {"--screen 800", "kamishibai: --screen: expected WIDTHxHEIGHT, got \"800\"\n"},
      {"--log loud", "kamishibai: --log: expected error, warn or debug, got \"loud\"\n"},
      {"--platform web", "kamishibai: --platform: expected desktop, android or ios, got \"web\"\n"},
      {"--headless --scene NoSuchScene", "kamishibai: no scene \"NoSuchScene\" in the resources\n"},
      {"--headless --resources /no/such/dir --scene PlatformTest",
       "kamishibai: cannot mount resources"},
  };
  for (auto [args, reason] : cases) {
    const Outcome run = kamishibai(args);
    EXPECT_EQ(run.status, 1) << args;
    // A search, since the last reason is just the start of its message. The newline count below
    // still holds the output to one line.
    EXPECT_NE(run.output.find(reason), std::string::npos) << args << ": " << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  }
}

TEST(App, HelpAndVersionAnswerAndExit) {
  // The third entry names a scene that doesn't exist: help must win before the scene is looked up.
  for (const char* flag : {"--help", "-h", "--scene Nowhere --help"}) {
    const Outcome run = kamishibai(flag);
    EXPECT_EQ(run.status, 0) << flag;
    EXPECT_TRUE(run.output.starts_with("usage: kamishibai [options]\n")) << run.output;
    EXPECT_NE(run.output.find("--until-idle"), std::string::npos);
    EXPECT_NE(run.output.find("tap, hold, drag, pinch, key"), std::string::npos)
        << "every kind of scripted step: " << run.output;
  }
  const Outcome run = kamishibai("--version");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.output.starts_with("kamishibai ")) << run.output;
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
}

// libcurl and its TLS, LDAP and Kerberos libraries are a quarter of the player's shared
// libraries; they are loaded when the first download starts, not by every start.
TEST(App, AStartThatDownloadsNothingNeverLoadsLibcurl) {
  kstest::TempFolder data;
  // LD_DEBUG=files makes the glibc loader report the libraries it opens on stderr, which shell()
  // merges into the output.
  const Outcome traced = shell("LD_DEBUG=files " + kPlayer + " --data-dir " + data.path.string() +
                               " --headless --scene Game --exec-scn -1 --dt 0.023 --frames 2");
  ASSERT_EQ(traced.status, 0) << traced.output;
  // The control for the next check: with no trace at all, the absence of libcurl would prove
  // nothing.
  EXPECT_NE(traced.output.find("file=libSDL2"), std::string::npos) << "LD_DEBUG gave no trace";
  EXPECT_EQ(traced.output.find("libcurl"), std::string::npos) << traced.output;
}

TEST(App, WhatTheRunCannotHaveIsAStartupErrorThatLeavesNoFolderBehind) {
  kstest::TempFolder cwd;
  const std::string data = (cwd.path / "data").string();
  // Clears what the test machine may have set. SDL_VIDEODRIVER goes too, as it could select a
  // driver that needs no display.
  const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ";
  // The environment, the flags, and the one line that says why.
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {noDisplay, "--frames 1 --data-dir " + data,
       "kamishibai: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset); use "
       "--headless to play without one\n"},
      // An X display that is named but not there: only X is asked, and says so.
      {noDisplay + "DISPLAY=:48213 ", "--frames 1 --data-dir " + data,
       "kamishibai: no display to open a window on (x11 not available); use --headless to play "
       "without one\n"},
      {"env -u HOME -u XDG_DATA_HOME ", "--headless --frames 1",
       "kamishibai: no data folder: neither XDG_DATA_HOME nor HOME is an absolute path; give "
       "--data-dir DIR\n"},
  };
  for (const auto& [env, args, reason] : cases) {
    // Bypasses kamishibai(), whose own --data-dir would hide the case with no data folder. Running
    // inside cwd means that a folder made from a relative path would show up there.
    const Outcome run = shell("cd " + cwd.path.string() + " && " + env + kPlayer + " " + args);
    EXPECT_EQ(run.status, 1) << env;
    EXPECT_EQ(run.output, reason) << env;
  }
  // The data folder named in the first two cases lies in here too, so this also shows that they
  // failed before creating it.
  EXPECT_TRUE(fs::is_empty(cwd.path)) << "nothing is made in the working directory";
}

TEST(App, AScreenshotThatCannotBeWrittenIsExitOne) {
  kstest::TempFolder out;
  fs::create_directories(out.path / "taken.png");  // A folder where the picture should go.
  // The parent folder exists, so the startup check for a missing folder passes and the failure
  // comes from the write itself.
  const Outcome run =
      kamishibai("--headless --scene PlatformTest --dt 0.02 --frames 2 --screenshot " +
                 (out.path / "taken.png").string());
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.output.starts_with("error: cannot write the screenshot ")) << run.output;
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
}

TEST(App, EarlierResourcesWinOverLaterAndBuiltIn) {
  kstest::TempFolder first, second;
  first.put("scenes/PlatformTest.json", R"({"name": "First", "children": [{"name": "Only"}]})");
  second.put("scenes/PlatformTest.json", R"({"name": "Second", "children": [{"nam": "broken"}]})");
  // The order of the two options is what is under test: swapped, the layout with the misspelt
  // "nam" field would come first.
  const Outcome run = kamishibai("--headless --frames 1 --scene PlatformTest --resources " +
                                 first.path.string() + " --resources " + second.path.string());
  EXPECT_EQ(run.status, 0) << run.output;  // The broken layout behind it is never read.
}

}  // namespace
