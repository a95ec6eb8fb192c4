/*
 * Draws scenes through the headless SDL backend and checks the pixels of the screenshots. The
 * layout tests share one picture, taken once for the suite, and either probe single points or
 * count the pixels of a colour class inside a box. The other tests build worlds of their own,
 * because they edit objects between frames to see when a draw happens and whether redrawing gives
 * the right pixels. Screenshot rows count downwards from the top, whereas positions in the scene
 * grow upwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "RenderFixture.h"
#include "platform/Log.h"

namespace {

using kstest::Picture;
using kstest::RenderWorld;
using kstest::Rgb;

constexpr int kFrames = 10;

// Compares channel by channel. The default tolerance allows for rounding in blending; 0 asks for
// identical pixels.
bool near(Rgb a, Rgb b, int tolerance = 2) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

std::string str(Rgb c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

struct Box {
  // With the far edges excluded, adjoining boxes share no pixel, and a single column x is written
  // as x to x + 1.
  int left, top, right, bottom;  // Pixels, right and bottom excluded.
};

// The box must lie inside the picture, since Picture::at does not check its coordinates.
template <class Pred>
int count(const Picture& p, Box box, Pred pred) {
  int n = 0;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) n += pred(p.at(x, y)) ? 1 : 0;
  return n;
}

// The leftmost column in `box` holding a pixel that matches, or -1.
template <class Pred>
int leftmost(const Picture& p, Box box, Pred pred) {
  // Columns form the outer loop, so the first match is the leftmost; going row by row would find
  // the topmost instead.
  for (int x = box.left; x < box.right; ++x)
    for (int y = box.top; y < box.bottom; ++y)
      if (pred(p.at(x, y))) return x;
  return -1;
}

// The sum makes any dark or strongly coloured pixel count as ink, pure red (255) included, so this
// is of use only on a light ground.
bool isInk(Rgb c) { return c.r + c.g + c.b < 300; }
bool isRed(Rgb c) { return c.r > 200 && c.g < 60 && c.b < 60; }
bool isGreen(Rgb c) { return c.g > 130 && c.r < 60 && c.b < 60; }
// The panel's fill (32, 48, 96) passes this test too, so it tells navy text only where the panel
// does not show.
bool isNavy(Rgb c) { return c.b > 90 && c.r < 50 && c.g < 50; }
bool isWhite(Rgb c) { return c.r > 240 && c.g > 240 && c.b > 240; }

// Canvas units are pixels here (768 × 1148 canvas on a 768 × 1148 screen); the layout's rects:
constexpr Box kTitle{14, 4, 754, 64};
constexpr Box kParagraph{84, 524, 684, 824};
// The sheet reaches 20 px beyond the paragraph on each side, which leaves strips where stray ink
// would show.
constexpr Box kSheet{64, 504, 704, 844};

class RenderLayout : public ::testing::Test {
 protected:
  // Runs once for the suite, as the tests only read the picture. The world ends with this
  // function, but the Picture holds its own copy of the pixels.
  static void SetUpTestSuite() {
    RenderWorld w;
    ASSERT_TRUE(w.backend);
    ASSERT_TRUE(w.world.loadSceneNow("RenderTest"));
    w.play(kFrames);
    shot_ = new Picture(w.shoot("layout.png"));
  }
  static void TearDownTestSuite() { delete shot_; }
  const Picture& shot() const { return *shot_; }

 private:
  // Static because gtest makes a new fixture object for each test, while the picture has to last
  // for all of them.
  static inline Picture* shot_ = nullptr;
};

TEST_F(RenderLayout, ImagesSitWhereAnchorsAndPivotsPutThemWithTintAndAlpha) {
  ASSERT_EQ(shot().width, 768);
  ASSERT_EQ(shot().height, 1148);
  struct Probe {
    const char* what;
    int x, y;
    Rgb expected;
  };
  // Expected blends are worked out by hand: half-transparent white over (0, 192, 0) gives 255 / 2
  // = 128 for red and blue and (192 + 255) / 2 = 224 for green, rounded up.
  const Probe probes[] = {
      {"panel fill", 500, 250, {0x20, 0x30, 0x60}},
      {"badge: white disc tinted red, top right corner of the panel", 644, 154, {255, 0, 0}},
      {"badge corner stays transparent", 597, 107, {0x20, 0x30, 0x60}},
      {"quarter: stretched over the lower left quarter of the panel", 70, 448, {0, 192, 0}},
      {"quarter ends at the panel's centre", 390, 300, {0x20, 0x30, 0x60}},
      {"corner: pivot at its lower left on the quarter's centre", 226, 362, {255, 255, 0}},
      {"left of the corner", 222, 344, {0, 192, 0}},
      {"below the corner", 244, 366, {0, 192, 0}},
      {"half-transparent white over green", 354, 424, {128, 224, 128}},
      {"sprite scaled twice and mirrored: its white half on the right", 180, 974, {255, 255, 255}},
  };
  for (const auto& p : probes)
    EXPECT_TRUE(near(shot().at(p.x, p.y), p.expected))
        << p.what << ": " << str(shot().at(p.x, p.y));
  EXPECT_FALSE(isWhite(shot().at(90, 974))) << "the sprite's left half is transparent";
  // The faded disc is halfway between the background and white.
  Rgb faded = shot().at(384, 1024), beside = shot().at(384 + 60, 1024);
  // The background is read from the picture itself, 60 px to the right of the disc's centre, so
  // the check does not depend on a fixed background colour.
  EXPECT_NEAR(faded.r, (beside.r + 255) / 2, 3) << str(faded) << " over " << str(beside);
}

TEST_F(RenderLayout, TaggedColoursShowInTheirOrder) {
  int red = leftmost(shot(), kTitle, isRed);
  int green = leftmost(shot(), kTitle, isGreen);
  ASSERT_GE(red, 0);
  ASSERT_GE(green, 0);
  EXPECT_LT(red, green) << "\"Red\" comes first, \"green\" last";
  EXPECT_GT(count(shot(), kTitle, isWhite), 500) << "untagged text keeps the element's colour";
  // Centred: the ink leaves about as much room on the left as on the right.
  int last = kTitle.right - 1;
  // Walks left from the right edge to the last column with white or green ink. Red is left out
  // because the red word stands at the other end.
  while (last > kTitle.left &&
         count(shot(), {last, kTitle.top, last + 1, kTitle.bottom}, isWhite) +
                 count(shot(), {last, kTitle.top, last + 1, kTitle.bottom}, isGreen) ==
             0)
    --last;
  // The left gap runs from the box's edge to the first red column, the right gap from the last
  // inked column to the other edge; they may differ by 8 px.
  EXPECT_NEAR(red - kTitle.left, kTitle.right - 1 - last, 8);
  EXPECT_GT(count(shot(), kParagraph, isNavy), 50) << "a named colour in the paragraph";
}

TEST_F(RenderLayout, ParagraphWrapsInsideItsRect) {
  EXPECT_GT(count(shot(), kParagraph, isInk), 4000);
  // The strips to the left, to the right and above the paragraph must be free of ink, or the text
  // has left its rect.
  EXPECT_EQ(count(shot(), {kSheet.left, kSheet.top, kParagraph.left, kSheet.bottom}, isInk), 0);
  EXPECT_EQ(count(shot(), {kParagraph.right, kSheet.top, kSheet.right, kSheet.bottom}, isInk), 0);
  EXPECT_EQ(count(shot(), {kSheet.left, kSheet.top, kSheet.right, kParagraph.top}, isInk), 0);
  // Lines: bands of rows with ink, separated by rows without.
  int lines = 0;
  bool inLine = false;
  for (int y = kParagraph.top; y < kParagraph.bottom; ++y) {
    bool ink = count(shot(), {kParagraph.left, y, kParagraph.right, y + 1}, isInk) > 0;
    // A line is counted where an inked row follows an empty one: ink in rows 530 to 550 and again
    // from 560 makes two lines.
    if (ink && !inLine) ++lines;
    inLine = ink;
  }
  EXPECT_GE(lines, 5);
}

TEST_F(RenderLayout, NothingIsDrawnOutsideTheLayoutOnAWiderScreen) {
  // Matching the height, a wider screen widens the canvas; the 768-unit layout stays centred and
  // pixel for pixel what the narrow screen shows.
  RenderWorld wide(1100, 1148);
  ASSERT_TRUE(wide.world.loadSceneNow("RenderTest"));
  wide.play(kFrames);
  Picture w = wide.shoot("layout-wide.png");
  ASSERT_EQ(w.width, 1100);
  // The spare width is split evenly: (1100 - 768) / 2 = 166 px on each side, so column x of the
  // narrow picture is column x + 166 here.
  const int margin = (1100 - 768) / 2;
  auto notBlack = [](Rgb c) { return c.r + c.g + c.b > 0; };
  EXPECT_EQ(count(w, {0, 0, margin, 1148}, notBlack), 0);
  EXPECT_EQ(count(w, {margin + 768, 0, 1100, 1148}, notBlack), 0);
  int differing = 0;
  for (int y = 0; y < 1148; ++y)
    for (int x = 0; x < 768; ++x)
      differing += near(w.at(x + margin, y), shot().at(x, y), 0) ? 0 : 1;
  // One differing pixel is enough to fail, so text and images must land on the same whole pixels
  // at both widths.
  EXPECT_EQ(differing, 0);
}

TEST(Render, DrawsOnlyWhenSomethingChanged) {
  RenderWorld w;
  ASSERT_TRUE(w.world.loadSceneNow("RenderTest"));
  plat::SceneObject* bobon = w.world.find("Bobon");
  ASSERT_TRUE(bobon);
  bobon->setActive(false);  // Particles move every frame.
  w.play(1);
  // render returns whether it drew. The frame just played has already shown this state, so a
  // second call must find nothing to do. From here on no frame is run, so only the edits below can
  // cause a draw.
  EXPECT_FALSE(w.backend->render(w.world));
  w.world.find("Paragraph")->text()->text += "!";
  EXPECT_TRUE(w.backend->render(w.world));
  EXPECT_FALSE(w.backend->render(w.world));
  // Each edit is of another kind (text, position, colour, visibility), as a change of any of them
  // has to be noticed.
  w.world.find("Corner")->rect.anchoredPosition.x += 1;
  EXPECT_TRUE(w.backend->render(w.world));
  w.world.find("Half")->image()->color.a = 0.25f;
  EXPECT_TRUE(w.backend->render(w.world));
  w.world.find("Sheet")->setActive(false);
  EXPECT_TRUE(w.backend->render(w.world));
  EXPECT_FALSE(w.backend->render(w.world));
}

TEST(Render, RedrawingWhatChangedGivesTheSamePixelsAsDrawingAfresh) {
  // The same items before and after, so that only the changed ones are drawn again.
  auto change = [](plat::World& world) {
    world.find("Corner")->rect.anchoredPosition = {-90, 30};                 // Leaves where it was.
    world.find("Paragraph")->text()->text = "<size=40>Short</size> 短い。";  // Shrinks.
    world.find("Badge")->image()->color = {0, 0, 1, 0.5f};
    world.find("Title")->rect.anchoredPosition.y -= 600;  // Under the sheet now.
  };
  RenderWorld redrawn;
  ASSERT_TRUE(redrawn.world.loadSceneNow("RenderTest"));
  redrawn.world.find("Bobon")->setActive(false);
  // The unchanged scene must be drawn before the edit, so that the next picture starts from old
  // pixels that have to be replaced.
  redrawn.play(kFrames);
  change(redrawn.world);
  Picture partial = redrawn.shoot("redrawn.png");

  RenderWorld fresh;
  ASSERT_TRUE(fresh.world.loadSceneNow("RenderTest"));
  fresh.world.find("Bobon")->setActive(false);
  // Here the change comes before the first frame, so the old state was never on screen and cannot
  // leave traces.
  change(fresh.world);
  fresh.play(kFrames);
  Picture full = fresh.shoot("fresh.png");
  ASSERT_EQ(partial.width, full.width);
  int differing = 0;
  for (int y = 0; y < full.height; ++y)
    for (int x = 0; x < full.width; ++x)
      differing += near(partial.at(x, y), full.at(x, y), 0) ? 0 : 1;
  // A difference would mean that a changed item left old pixels behind or was redrawn in the wrong
  // order with its neighbours.
  EXPECT_EQ(differing, 0);
}

TEST(Render, MissingPictureDrawsNothingAndLogsOnce) {
  RenderWorld w;
  ASSERT_TRUE(w.world.loadSceneNow("RenderTest"));
  plat::SceneObject* badge = w.world.find("Badge");
  badge->image()->picture = "pictures/nothing-here";
  const int before = plat::loggedErrorCount();
  int said = 0;
  plat::setLogObserver([&](plat::LogLevel level, std::string_view message) {
    said += level == plat::LogLevel::Diagnostic &&
            message == "picture not found: pictures/nothing-here";
  });
  w.play(1);
  // The move forces a second draw with the missing picture; without it, one message would not
  // prove that repeats are held back.
  badge->rect.anchoredPosition.x -= 5;  // Draw again.
  w.play(1);
  // The observer refers to local variables, so it has to be removed before this test returns.
  plat::setLogObserver(nullptr);
  // Only a diagnostic: the scenario line that names a picture reports it, drawn or not.
  EXPECT_EQ(said, 1);
  EXPECT_EQ(plat::loggedErrorCount(), before);
  Picture shot = w.shoot("missing.png");
  // The panel's fill shows where the badge's red disc would otherwise be.
  EXPECT_TRUE(near(shot.at(644, 154), {0x20, 0x30, 0x60})) << str(shot.at(644, 154));
}

TEST(Render, APictureZoomedFarPastTheScreenShowsTheRightPartEvenMirrored) {
  // 60 times its size the picture is 6000 px square, drawn from a smaller texture: only the part
  // on screen is copied, which must be the part around the picture's centre, mirrored by a
  // negative scale.
  struct Case {
    float scaleX, scaleY;
    Rgb upperLeft, upperRight, lowerLeft;
  };
  const Rgb red{255, 0, 0}, blue{0, 0, 255}, green{0, 255, 0}, yellow{255, 255, 0};
  // A negative x scale swaps left and right, so red and blue change places above and yellow comes
  // to the lower left; a negative y scale swaps the rows, bringing green and yellow to the top.
  for (const Case& c : {Case{60, 60, red, blue, green}, Case{-60, 60, blue, red, yellow},
                        Case{60, -60, green, yellow, red}}) {
    RenderWorld w;
    plat::SceneObject& canvas = w.world.createObject("Canvas");
    // The reference size equals the screen's, so one canvas unit is one pixel.
    canvas.addCanvasScaler().referenceResolution = {768, 1148};
    plat::SceneObject& picture = w.world.createObject("Quarters", &canvas);
    picture.rect.sizeDelta = {100, 100};
    // From the screen's middle (384, 574), x + 100 gives 484, and y -50 means 50 px down, giving
    // 624.
    picture.rect.anchoredPosition = {100, -50};  // its centre at screen pixel (484, 624)
    picture.rect.scale = {c.scaleX, c.scaleY, 1};
    picture.addImage().picture = "pictures/quarters";
    w.play(1);
    const Picture shot = w.shoot("zoomed-quarters.png");
    ASSERT_EQ(shot.width, 768);
    // The probes lie 6 px from the centre on both axes, and the wider tolerance allows for colours
    // blended by the strong enlargement. A part copied from the wrong place would move the meeting
    // point of the quarters and change them.
    EXPECT_TRUE(near(shot.at(478, 618), c.upperLeft, 8)) << c.scaleX << " " << c.scaleY;
    EXPECT_TRUE(near(shot.at(490, 618), c.upperRight, 8)) << c.scaleX << " " << c.scaleY;
    EXPECT_TRUE(near(shot.at(478, 630), c.lowerLeft, 8)) << c.scaleX << " " << c.scaleY;
    // This point is 464 px left of and 604 px above the centre, well within the 3000 px that the
    // picture reaches each way.
    EXPECT_TRUE(near(shot.at(20, 20), c.upperLeft, 8)) << "the whole screen is covered";
  }
}

}  // namespace
