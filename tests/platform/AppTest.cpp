// The player binary's flags, run as a person or a script would run it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "TestWorld.h"

namespace {

struct Outcome {
  int status = -1;
  std::string output;  // stdout and stderr together.
};

Outcome kamishibai(const std::string& args) {
  kstest::TempFolder data;
  const std::string command = std::string(KS_BIN_DIR) + "/kamishibai --data-dir " +
                              data.root.string() + " " + args + " 2>&1";
  Outcome run;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(App, HeadlessRunWritesATranscriptAndEndsCleanly) {
  const Outcome run = kamishibai("--headless --scene PlatformTest --dt 0.02 --frames 100 --transcript -");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "{\"t\":0,\"ev\":\"scene\",\"name\":\"PlatformTest\"}\n");
}

TEST(App, UntilIdleStopsOnAQuietScene) {
  kstest::TempFolder out;
  const std::string shot = (out.root / "end.png").string();
  const Outcome run =
      kamishibai("--headless --scene PlatformTest --until-idle --dt 0.02 --screenshot " + shot);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(std::filesystem::exists(shot)) << run.output;
}

TEST(App, StartupErrorsExitWithOneLineReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"--bogus", "kamishibai: unknown option \"--bogus\"\n"},
      {"--dt", "kamishibai: --dt: needs a value\n"},
      {"--dt 0", "kamishibai: --dt: not a number in range: \"0\"\n"},
      {"--frames=-3", "kamishibai: --frames: not a number in range: \"-3\"\n"},
      {"--screen 800", "kamishibai: --screen: expected WIDTHxHEIGHT, got \"800\"\n"},
      {"--log loud", "kamishibai: --log: expected error, warn or debug, got \"loud\"\n"},
      {"--platform web", "kamishibai: --platform: expected desktop, android or ios, got \"web\"\n"},
      {"--headless --scene NoSuchScene", "kamishibai: cannot load the scene \"NoSuchScene\"\n"},
      {"--headless --resources /no/such/dir --scene PlatformTest",
       "kamishibai: cannot mount resources"},
  };
  for (auto [args, reason] : cases) {
    const Outcome run = kamishibai(args);
    EXPECT_EQ(run.status, 1) << args;
    EXPECT_NE(run.output.find(reason), std::string::npos) << args << ": " << run.output;
    EXPECT_EQ(run.output.back(), '\n');
  }
}

TEST(App, EarlierResourcesWinOverLaterAndBuiltIn) {
  kstest::TempFolder first, second;
  first.put("scenes/PlatformTest.json", R"({"name": "First", "children": [{"name": "Only"}]})");
  second.put("scenes/PlatformTest.json", R"({"name": "Second", "children": [{"nam": "broken"}]})");
  const Outcome run = kamishibai("--headless --frames 1 --scene PlatformTest --resources " +
                                 first.root.string() + " --resources " + second.root.string());
  EXPECT_EQ(run.status, 0) << run.output;  // The broken layout behind it is never read.
}

}  // namespace
