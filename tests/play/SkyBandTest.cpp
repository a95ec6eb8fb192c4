// On a screen taller than the background, the band above it shows the sky picture the scene set,
// one screen above the background as the canvas lays it out; a new background without a sky of
// its own brings back the default sky.
#include <gtest/gtest.h>

#include <string>

#include "../render/RenderFixture.h"
#include "Player.h"
#include "persist/SvUnit.h"
#include "platform/KeyValueStore.h"

namespace {

using kstest::Picture;
using playtest::TempFolder;

constexpr const char* kMagentaSky =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="768" height="1148">)"
    R"(<rect width="768" height="1148" fill="#ff00ff"/></svg>)";

// The colour of the picture at the end of a run of part one of `scenario` (or of the resumed
// `slot` 3), at (x, y) from the top.
kstest::Rgb TopPixel(const std::string& scenario, const std::string& screen, int x, int y,
                     const SvUnit* slot = nullptr) {
  TempFolder story, data;
  story.put("scn1.txt", scenario);
  story.put("lumoxImg/bg/bandsky.svg", kMagentaSky);
  if (slot) {
    auto store = plat::KeyValueStore::openInFolder(data.path);
    store->set(SvUnit::Key(3), slot->SaveString());
    store->commit();
  }
  const auto shot = data.path / "end.png";
  const playtest::Playback run = playtest::Play(
      std::string("--scene Game --exec-scn ") + (slot ? "3" : "-1") + " --screen " + screen +
          " --screenshot " + shot.string() + " --story " + story.path.string(),
      data.path);
  EXPECT_EQ(run.status, 0) << run.errors;
  const Picture picture = Picture::load(shot.string());
  if (picture.width <= x || picture.height <= y) {
    ADD_FAILURE() << "no screenshot of " << screen;
    return {};
  }
  return picture.at(x, y);
}

bool Magenta(kstest::Rgb c) { return c.r == 255 && c.g == 0 && c.b == 255; }

TEST(SkyBand, TheBandAboveTheBackgroundShowsTheSkyTheSceneSet) {
  const std::string withSky = "2\troom1[27 0 bandsky 1]\n4\tA\tHello.\n";
  const std::string withoutSky = "2\troom1[27 0 bandsky 1]\n2\troom1\n4\tA\tHello.\n";
  // 540 x 1200 is a canvas 754 wide and 1676 high: 264 units (189 pixels) of sky above the
  // background and as many below.
  EXPECT_TRUE(Magenta(TopPixel(withSky, "540x1200", 270, 10)));
  EXPECT_TRUE(Magenta(TopPixel(withSky, "540x1200", 10, 185)));
  EXPECT_FALSE(Magenta(TopPixel(withSky, "540x1200", 270, 195)));  // the background begins
  // A 768 x 1148 screen is all background; the sky waits above it.
  EXPECT_FALSE(Magenta(TopPixel(withSky, "768x1148", 384, 2)));
  EXPECT_FALSE(Magenta(TopPixel(withoutSky, "540x1200", 270, 10)));
}

TEST(SkyBand, AResumedGameShowsTheSkyItsSlotNames) {
  const std::string scenario = "2\troom1[27 0 bandsky 1]\n4\tA\tHello.\n4\tA\tAgain.\n";
  for (int dir : {0, 2}) {
    SvUnit slot;
    slot.ClearParms();
    slot.SaveName = "Room";
    slot.Ln = 2;
    slot.Bg.Dir = dir;
    slot.Bg.BgName = "room1";
    slot.Bg.SkyName = "bandsky";
    slot.Bg.Len = 1;
    EXPECT_TRUE(Magenta(TopPixel(scenario, "540x1200", 270, 10, &slot))) << "Dir " << dir;
  }
}

}  // namespace
