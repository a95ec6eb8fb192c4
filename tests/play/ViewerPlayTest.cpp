// The making viewer played through the player binary: scripted drags, pinches and the back
// button, as the transcript's viewer events report them.
#include <gtest/gtest.h>

#include <fstream>

#include "Player.h"

namespace {

using playtest::Events;
using playtest::TempFolder;

TEST(ViewerPlay, ADragAPinchAndTheBackButtonReachTheTitle) {
  TempFolder data;
  std::ofstream(data.root / "viewer.jsonl")
      << "{\"drag\":[[540,1500],[540,500]],\"frames\":10}\n"
      << "{\"pinch\":[[440,960],[640,960]],\"to\":[[340,960],[740,960]],\"frames\":10}\n"
      << "{\"tap\":\"@BtnBack\"}\n";
  const auto run = playtest::Play("--screen 1080x1920 --scene ShowMaking --exec-scn 1 --input " +
                                      (data.root / "viewer.jsonl").string(),
                                  data.root);
  EXPECT_EQ(run.status, 0) << run.errors;
  const auto viewer = Events(run, "viewer");
  ASSERT_FALSE(viewer.empty());
  // It opens at the upper end of the making picture (720 × 3840 at 1.5: hy = 1920), the back
  // button half transparent.
  EXPECT_EQ(viewer.front()["scale"], 1.5);
  EXPECT_EQ(viewer.front()["y"], -1920);
  EXPECT_EQ(viewer.front()["alpha"], 0.5);
  // The drag moved it up by 9/10 of 1000 px (the release frame does not move); the pinch spread
  // the fingers from 200 to 380 px apart by its last move.
  double lowest = 0, widest = 0;
  for (const auto& e : viewer) {
    lowest = std::max(lowest, e["y"].get<double>() + 1920);
    widest = std::max(widest, e["scale"].get<double>());
  }
  EXPECT_NEAR(lowest, 900, 1e-3);
  EXPECT_NEAR(widest, 1.5 * 380 / 200, 1e-5);
  const auto scenes = Events(run, "scene");
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[1]["name"], "Title");
  EXPECT_GT(scenes[1]["t"].get<int>(), viewer.back()["t"].get<int>());
}

}  // namespace
