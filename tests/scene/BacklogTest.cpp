// The backlog's record of lines, its page's scrolling and closing, and auto-forward's delay.
#include <gtest/gtest.h>

#include <string>

#include "scene/AutoForward.h"
#include "scene/Backlog.h"
#include "scene/BacklogPage.h"
#include "tests/scene/AssetWorld.h"

namespace {

TEST(Backlog, KeepsTheLast200LinesAWholeContinuedWindowAndChoicesMarked) {
  Backlog log;
  log.Shown("A", "one");
  log.Shown("A", "one\ntwo");         // the next line continues the window
  log.Shown("B", "one\ntwo\nthree");  // another speaker: a line of its own
  log.Chosen("go");
  log.Shown("", "go on");
  log.Passed("C", "skipped", false);
  log.Passed("", "and more", true);  // a continuation keeps the speaker before it
  EXPECT_EQ(log.Lines(), (std::deque<BacklogLine>{{"A", "one\ntwo", false},
                                                  {"B", "one\ntwo\nthree", false},
                                                  {"", "go", true},
                                                  {"", "go on", false},
                                                  {"C", "skipped\nand more", false}}));
  for (int k = 0; k < 250; ++k) log.Shown("", "line " + std::to_string(k));
  ASSERT_EQ(log.Lines().size(), Backlog::Capacity);
  EXPECT_EQ(log.Lines().front().text, "line 50");
  EXPECT_EQ(log.Lines().back().text, "line 249");
}

TEST(Backlog, ARowIsReckonedAtLeastAsTallAsTheWindowBreaksItsText) {
  const struct {
    std::string text;
    int lines;
  } cases[] = {
      {"", 1},
      {"はい。", 1},
      {"a\nb", 2},
      {"The quick brown fox jumps over the lazy dog.", 2},
      {"อ๊ะ ที่ปีกมีอะไรเขียนไว้ด้วย", 1},  // the marks above and below take no width
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BacklogPage::EstimatedLines(c.text, 25, 404), c.lines) << c.text;
  }
  std::string fifteen, thirty;
  for (int k = 0; k < 15; ++k) fifteen += "あ";
  for (int k = 0; k < 30; ++k) thirty += "あ";
  // Sixteen full-width characters fill a line of the window; one is kept to spare.
  EXPECT_EQ(BacklogPage::EstimatedLines(fifteen, 25, 404), 1);
  EXPECT_EQ(BacklogPage::EstimatedLines(thirty, 25, 404), 2);
  EXPECT_EQ(BacklogPage::EstimatedLines(thirty + "\n" + fifteen, 25, 404), 3);
  // Thai stands tallest, then Latin, then Japanese; a mix takes its tallest.
  const float thai = BacklogPage::LineHeight("ขอให้", 25), latin = BacklogPage::LineHeight("Hi", 25),
              japanese = BacklogPage::LineHeight("はい。", 25);
  EXPECT_GT(thai, latin);
  EXPECT_GT(latin, japanese);
  EXPECT_EQ(BacklogPage::LineHeight("はい、OK", 25), latin);
  EXPECT_EQ(BacklogPage::LineHeight("Hi ขอให้", 25), thai);
}

/// The game scene's backlog objects alone, over the built-in row template.
struct PageWorld : AssetWorld {
  PageWorld() {
    input.screenWidth = 768;
    input.screenHeight = 1148;
    plat::SceneObject& canvas = world.createObject("Canvas");
    canvas.addCanvasScaler();
    page = &world.createObject("Backlog", &canvas);
    page->addImage();
    world.createObject("BacklogTitle", page).addText();
    plat::SceneObject& close = world.createObject("BacklogClose", page);
    close.addButton();
    world.createObject("Text", &close).addText();
    world.runFrame(0.02f, input);
  }
  /// One frame of `in` handed to the page, as the driver hands it.
  void Feed(BacklogPage& p, plat::InputSnapshot in) {
    in.screenWidth = input.screenWidth;
    in.screenHeight = input.screenHeight;
    world.runFrame(0.02f, in);
    p.Update(in);
  }
  plat::SceneObject* page = nullptr;
};

TEST(BacklogPage, OpensAtTheNewestLineScrollsByRowsAndClosesPastTheEnd) {
  PageWorld w;
  BacklogPage page(w.world);
  Backlog log;
  for (int k = 0; k < 40; ++k) log.Shown("", "line " + std::to_string(k));
  page.Open(log);
  ASSERT_TRUE(page.IsOpen());
  const int shown = page.Shown();
  ASSERT_GT(shown, 3);
  EXPECT_EQ(page.Top(), 40 - shown) << "the newest line shows at the bottom";
  EXPECT_FALSE(page.Scroll(1)) << "nothing below the newest line";

  plat::InputSnapshot in;
  in.wheel = 3;
  w.Feed(page, in);
  EXPECT_EQ(page.Top(), 37 - shown);
  in = {};
  in.lineDownKeyDown = true;
  w.Feed(page, in);
  EXPECT_EQ(page.Top(), 38 - shown);
  in = {};
  in.backlogKeyDown = true;  // Page Up: a page up
  w.Feed(page, in);
  EXPECT_EQ(page.Top(), 38 - 2 * shown);
  in = {};
  in.tapKeyDown = true;  // Page Down, Space, Enter: a page down
  w.Feed(page, in);
  EXPECT_EQ(page.Top(), 38 - shown);
  in = {};
  in.wheel = 100;
  w.Feed(page, in);
  EXPECT_EQ(page.Top(), 0) << "the oldest line is the top";

  // A finger moving up by two rows' drag pulls two later rows into view.
  in = {};
  in.pointerDown = in.pointerHeld = true;
  in.pointerPosition = {384, 300};
  w.Feed(page, in);
  in.pointerDown = false;
  const float screenPerCanvas = 1148 / w.world.canvasSize().y;
  in.pointerPosition.y += 2 * BacklogPage::DragPerRow * screenPerCanvas + 1;
  w.Feed(page, in);
  EXPECT_EQ(page.Top(), 2);
  in.pointerHeld = false;
  in.pointerUp = true;
  w.Feed(page, in);

  in = {};
  in.wheel = -1;  // down, but not yet at the end
  w.Feed(page, in);
  EXPECT_TRUE(page.IsOpen());
  EXPECT_EQ(page.Top(), 3);
  in.wheel = -100;
  w.Feed(page, in);
  EXPECT_TRUE(page.IsOpen()) << "scrolled to the end";
  in.wheel = -1;
  w.Feed(page, in);
  EXPECT_FALSE(page.IsOpen()) << "the wheel down past the end closes the page";
}

TEST(BacklogPage, TheBackKeyTheRightButtonAndTheCloseButtonCloseIt) {
  PageWorld w;
  BacklogPage page(w.world);
  Backlog log;
  log.Chosen("go");
  for (bool plat::InputSnapshot::*key :
       {&plat::InputSnapshot::backKeyDown, &plat::InputSnapshot::rightDown}) {
    page.Open(log);
    plat::InputSnapshot in;
    in.*key = true;
    w.Feed(page, in);
    EXPECT_FALSE(page.IsOpen());
  }
  page.Open(log);
  EXPECT_TRUE(plat::pressShownButton(w.world.find("BacklogClose")));
  EXPECT_FALSE(page.IsOpen());
  EXPECT_EQ(w.world.find("BacklogRow"), nullptr) << "its rows go with it";
}

TEST(AutoForward, WaitsTheBaseDelayAndAShareOfEachShownCharacter) {
  EXPECT_EQ(AutoForward::DelayMs(1500, ""), 1500);
  EXPECT_EQ(AutoForward::DelayMs(1500, "はい。"), 1500 + 3 * AutoForward::PerCharMs);
  EXPECT_EQ(AutoForward::DelayMs(0, "ab\ncd"), 4 * AutoForward::PerCharMs) << "no line feeds";

  AutoForward forward;
  EXPECT_FALSE(forward.Update(10, true, "x", 0)) << "off, it never goes on";
  forward.Set(true);
  const float frame = 0.025f;
  int frames = 0;
  while (!forward.Update(frame, true, "abc", 100)) {
    ASSERT_TRUE(forward.Counting());
    ASSERT_LT(++frames, 100);
  }
  // 100 + 3 * 60 = 280 ms: the 12th frame of 25 ms reaches it.
  EXPECT_EQ(frames + 1, 12);
  EXPECT_FALSE(forward.Counting());
  // Leaving the line (the button hides) starts the count again.
  for (int k = 0; k < 10; ++k) forward.Update(frame, true, "abc", 100);
  forward.Update(frame, false, "", 100);
  for (int k = 0; k < 11; ++k) EXPECT_FALSE(forward.Update(frame, true, "abc", 100));
  EXPECT_TRUE(forward.Update(frame, true, "abc", 100));
}

}  // namespace
