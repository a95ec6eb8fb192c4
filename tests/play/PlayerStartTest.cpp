// How the player starts: the first scene, and the flags it refuses.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "Player.h"
#include "tests/common/RawHttpServer.h"

namespace {

using playtest::Events;
using playtest::TempFolder;

TEST(PlayerStart, WithoutASceneThePlayerStartsAtTheSplashAndTheTitleFollowsAt3s) {
  TempFolder data;
  // The splash and the title read only the stored bundle list: the content server hears nothing.
  std::atomic<int> requests = 0;
  RawHttpServer server([&](const std::string&, const RawHttpServer::Send& send) {
    ++requests;
    send("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  });
  const auto run = playtest::Play("--server-url " + server.url(), data.path);
  EXPECT_EQ(requests, 0);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  const auto scenes = Events(run, "scene");
  ASSERT_GE(scenes.size(), 2u);
  EXPECT_EQ(scenes[0]["name"], "Splash");
  EXPECT_EQ(scenes[0]["t"], 0);
  EXPECT_EQ(scenes[1]["name"], "Title");
  // 3 s of 0.0167 s frames: the title is requested in frame 180 and loads at its end.
  EXPECT_EQ(scenes[1]["t"], 180);
}

TEST(PlayerStart, AScenarioThatCannotBeDecodedIsReportedOnceAndHaltsThere) {
  TempFolder data;
  // Part two's file in part one's place: its mask is another one, so the stream is corrupt.
  const auto folder = data.path / "res" / "lumoxImg" / "scn_jp";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(playtest::PackedStory() / "lumoxImg" / "scn_jp" / "scn2_c",
                             folder / "scn1_c");
  // Not through Play: its test story is mounted in front.
  const std::string command =
      std::string(KS_BIN_DIR) + "/kamishibai --headless --dt 0.0167 --until-idle --frames 1000 " +
      "--scene Game --exec-scn -1 " + "--resources " + (data.path / "res").string() +
      " --data-dir " + data.path.string() + " 2>" + (data.path / "err.txt").string();
  const int status = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
  const std::string errors = playtest::ReadFile(data.path / "err.txt");
  EXPECT_TRUE(errors.starts_with("lumoxImg/scn_jp/scn1_c:1: error: corrupt stream")) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

TEST(PlayerStart, FlagsOutsideTheirRangeAreStartupErrors) {
  TempFolder data;
  std::ofstream(data.path / "bad.jsonl")
      << "{\"tap\":\"@NxtBtn\"}\n{\"tap\":\"@NxtBtn\",\"frames\":2}\n";
  const std::pair<std::string, std::string> cases[] = {
      {"--scene Game --exec-scn 10", "kamishibai: --exec-scn: not a number in range: \"10\"\n"},
      {"--scene Game --exec-scn -4", "kamishibai: --exec-scn: not a number in range: \"-4\"\n"},
      {"--autoplay=sideways",
       "kamishibai: --autoplay: expected first, last, random:SEED or choice indices"},
      {"--autoplay=1,,2",
       "kamishibai: --autoplay: expected first, last, random:SEED or choice indices"},
      {"--autoplay=random:-1",
       "kamishibai: --autoplay: the seed of \"random:SEED\" must be a number"},
      {"--input " + (data.path / "none.jsonl").string(), "kamishibai: --input: cannot read"},
      {"--input " + (data.path / "bad.jsonl").string(),
       "bad.jsonl:2: a tap takes no \"frames\" (hold instead)\n"},
  };
  for (const auto& [args, reason] : cases) {
    const auto run = playtest::Play(args, data.path);
    EXPECT_EQ(run.status, 1) << args;
    EXPECT_NE(run.errors.find(reason), std::string::npos) << args << ": " << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
  }
}

}  // namespace
