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
  std::ofstream(data.path / "viewer.jsonl")
      << "{\"drag\":[[540,1500],[540,500]],\"frames\":10}\n"
      << "{\"pinch\":[[490,960],[590,960]],\"to\":[[465,960],[615,960]],\"frames\":10}\n"
      << "{\"tap\":\"@BtnBack\"}\n";
  const auto run = playtest::Play("--screen 1080x1920 --scene ShowMaking --exec-scn 1 --input " +
                                      (data.path / "viewer.jsonl").string(),
                                  data.path);
  EXPECT_EQ(run.status, 0) << run.errors;
  const auto viewer = Events(run, "viewer");
  ASSERT_FALSE(viewer.empty());
  // It opens at the upper end of the making picture (720 × 3840 at 1.5: hy = 1920), the back
  // button half transparent.
  EXPECT_EQ(viewer.front()["scale"], 1.5);
  EXPECT_EQ(viewer.front()["y"], -1920);
  EXPECT_EQ(viewer.front()["alpha"], 0.5);
  // The drag moved it up by the whole 1000 px before the finger lifted, and the pinch spread the
  // fingers from 100 to 150 px apart by its last move: a zoom of 1.5.
  double lowest = 0, widest = 0;
  for (const auto& e : viewer) {
    lowest = std::max(lowest, e["y"].get<double>() + 1920);
    widest = std::max(widest, e["scale"].get<double>());
  }
  EXPECT_NEAR(lowest, 1000, 1e-3);
  EXPECT_NEAR(widest, 1.5 * 1.5, 1e-5);
  const auto scenes = Events(run, "scene");
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[1]["name"], "Title");
  EXPECT_GT(scenes[1]["t"].get<int>(), viewer.back()["t"].get<int>());
}

}  // namespace
