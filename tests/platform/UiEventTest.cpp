/*
 * Feeds pointer input into a small canvas with one button and checks what is selected, pressed and
 * clicked. The fixture builds the canvas and counts clicks through a listener. Its press and
 * release helpers set the pointer state, run one frame and then clear the one-frame flag. Tests
 * call them in the order of a real gesture, sometimes changing the scene before or between them.
 */
#include <gtest/gtest.h>

#include "TestWorld.h"

namespace {

using plat::Vec2;

// A 768 x 1022 screen on a canvas of the same size: canvas units are pixels moved to the centre.
struct UiWorld : kstest::TestWorld {
  plat::SceneObject& canvas = world.createObject("Canvas");
  plat::SceneObject& btn = world.createObject("Btn", &canvas);
  int clicks = 0;
  // Pixels less the centre (384, 511) give the canvas position. The button spans x -100 to 100 and
  // y 60 to 140, so (90, 100) lies inside it.
  const Vec2 onButton{474, 611};  // Canvas (90, 100), near the right edge of the button.
  const Vec2 elsewhere{384, 111};

  UiWorld() {
    input.screenWidth = 768;
    input.screenHeight = 1022;
    canvas.addCanvasScaler() = {{768, 1022}, 1};
    btn.rect.anchoredPosition = {0, 100};
    btn.rect.sizeDelta = {200, 80};
    btn.addImage();
    btn.addButton().addListener([this] { ++clicks; });
    world.createObject("Text", &btn).addText();  // Over the button: the press bubbles up to it.
    frame();
  }
  void press(Vec2 at) {
    input.pointerPosition = at;
    // Down lasts for one frame and is cleared below, so later frames do not press again. Held
    // stays set until the release.
    input.pointerDown = input.pointerHeld = true;
    frame();
    input.pointerDown = false;
  }
  void release(Vec2 at) {
    input.pointerPosition = at;
    input.pointerHeld = false;
    input.pointerUp = true;
    frame();
    input.pointerUp = false;
  }
  plat::SceneObject* selected() { return world.eventSystem().selected(); }
};

TEST(UiEvents, APressSelectsTheButtonAndTheClickFiresOnReleaseOverIt) {
  UiWorld t;
  t.press(t.onButton);
  EXPECT_EQ(t.selected(), &t.btn);
  EXPECT_EQ(t.clicks, 0);
  t.release(t.onButton);
  EXPECT_EQ(t.clicks, 1);
  EXPECT_EQ(t.selected(), &t.btn);  // The selection stays until a press elsewhere.

  t.press(t.onButton);
  t.release(t.elsewhere);  // Dragged off: no click.
  EXPECT_EQ(t.clicks, 1);

  t.press(t.elsewhere);
  EXPECT_EQ(t.selected(), nullptr);
  t.release(t.onButton);  // Pressed elsewhere, released over it: no click either.
  EXPECT_EQ(t.clicks, 1);
}

TEST(UiEvents, PressAndReleaseInOneFrameClick) {
  UiWorld t;
  t.input.pointerPosition = t.onButton;
  // Both flags arrive together while held stays false, so a tap shorter than a frame must still
  // count as one click.
  t.input.pointerDown = t.input.pointerUp = true;
  t.frame();
  EXPECT_EQ(t.clicks, 1);
}

// A full-screen object drawn after the button.
plat::SceneObject& cover(UiWorld& t) {
  auto& panel = t.world.createObject("Panel", &t.canvas);
  panel.rect.sizeDelta = {768, 1022};
  return panel;
}

TEST(UiEvents, WhatIsOnTopTakesThePress) {
  struct Case {
    const char* name;
    void (*arrange)(UiWorld&);
    bool selects;
  };
  const Case cases[] = {
      {"a later sibling's image covers it, even a transparent one",
       [](UiWorld& t) { cover(t).addImage().color.a = 0; }, false},
      {"a covering image that lets presses through",
       [](UiWorld& t) { cover(t).addImage().raycastTarget = false; }, true},
      {"an earlier sibling's image lies below it",
       [](UiWorld& t) {
         auto& under = t.world.createObject("Under", &t.canvas);
         under.addImage();
         under.rect.sizeDelta = {768, 1022};
         // Created last, it would lie over the button; index 0 moves it below its siblings.
         under.setSiblingIndex(0);
       },
       true},
      {"the button is not interactable", [](UiWorld& t) { t.btn.button()->interactable = false; },
       false},
      {"the button is hidden", [](UiWorld& t) { t.btn.setActive(false); }, false},
      {"the button is scaled down and the press misses it",
       [](UiWorld& t) {
         // The button now spans only x -20 to 20, so the press at canvas x 90 falls beside it.
         t.btn.rect.scale = {0.2f, 0.2f, 1};
       },
       false},
  };
  for (const Case& c : cases) {
    UiWorld t;
    // No frame runs between the change and the press, so the hit test must already see the new
    // state in the frame of the press.
    c.arrange(t);
    t.press(t.onButton);
    t.release(t.onButton);
    EXPECT_EQ(t.selected() == &t.btn, c.selects) << c.name;
    EXPECT_EQ(t.clicks, c.selects ? 1 : 0) << c.name;
  }
}

TEST(UiEvents, PointerHandlersHearTheirPressAndItsReleaseAnywhere) {
  UiWorld t;
  auto& box = t.world.createObject("Box", &t.canvas);
  // The centre at canvas (0, -300) is pixel (384, 211), exactly where the press lands. The release
  // at y 900 is far away and must still reach the box. Handlers receive pixels, hence "down 211".
  box.rect.anchoredPosition = {0, -300};
  std::vector<std::string> heard;
  auto& handlers = box.addPointerHandlers();
  handlers.onDown = [&](Vec2 p) { heard.push_back("down " + std::to_string(int(p.y))); };
  handlers.onUp = [&](Vec2 p) { heard.push_back("up " + std::to_string(int(p.y))); };
  t.press({384, 211});
  EXPECT_EQ(t.selected(), nullptr);  // Not a button: the press is also a tap.
  t.release({384, 900});
  EXPECT_EQ(heard, (std::vector<std::string>{"down 211", "up 900"}));
}

TEST(UiEvents, DestroyingThePressedControlForgetsIt) {
  UiWorld t;
  t.press(t.onButton);
  // Destroyed between press and release. The event system must drop its pointers at once, before
  // another frame, or the release would act on an object that is gone.
  t.world.destroy(t.btn);
  EXPECT_EQ(t.selected(), nullptr);
  EXPECT_EQ(t.world.eventSystem().pressed(), nullptr);
  t.release(t.onButton);
  EXPECT_EQ(t.clicks, 0);
}

}  // namespace
