// The scene driver: tick accumulator, tap routing, menu button, choice buttons, canvas geometry.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "scene/TitleScript.h"
#include "tests/common/LogCapture.h"
#include "tests/scene/StageWorld.h"

namespace {

using Calls = std::vector<std::string>;

/// Ticks run by each frame of the given durations, counted on a queue of no-op commands.
std::vector<int> TicksPerFrame(const std::vector<float>& frames, float* remainder = nullptr) {
  StageWorld w({.sceneNum = 0});
  w.Record();
  // One command for each frame is enough, as a frame runs at most one tick. Each tick moves sIdx
  // on by one command, so the difference around a frame is its tick count.
  w.anim().ClearCmd();
  for (std::size_t i = 0; i < frames.size(); ++i) w.anim().Add("$99");
  // The accumulator starts empty, so the counts depend on the given frames alone.
  w.common().deltaTime = 0;
  std::vector<int> ticks;
  for (float dt : frames) {
    const int before = w.anim().sIdx;
    w.Frame(dt);
    ticks.push_back(w.anim().sIdx - before);
  }
  if (remainder) *remainder = w.common().deltaTime;
  return ticks;
}

TEST(SceneDriver, AtMostOneTickPerFrameWithoutCatchingUp) {
  float left = 0;
  // A tick takes 0.023 seconds. 0.05 leaves 0.027 after its tick, 0.028 in the second frame gives
  // another and leaves 0.005, and the third frame only reaches 0.006.
  EXPECT_EQ(TicksPerFrame({0.05f, 0.001f, 0.001f}, &left), (std::vector<int>{1, 1, 0}));
  EXPECT_NEAR(left, 0.006f, 1e-6f);
  EXPECT_EQ(TicksPerFrame({0.01f}), (std::vector<int>{0}));
  // Two frames of 0.0115 add up to exactly one tick length, so reaching the length must be enough
  // for a tick.
  EXPECT_EQ(TicksPerFrame({0.0115f, 0.0115f, 0.0115f, 0.0115f}), (std::vector<int>{0, 1, 0, 1}));
  // A steady 30 frames per second ticks every frame and the remainder keeps growing.
  std::vector<float> thirty(100, 1.0f / 30);
  EXPECT_EQ(TicksPerFrame(thirty, &left), std::vector<int>(100, 1));
  // Each frame adds about 0.0103 more than its tick takes, so about 1.03 seconds are left after
  // 100 frames.
  EXPECT_NEAR(left, 100 * (1.0f / 30 - 0.023f), 1e-3f);
}

TEST(SceneDriver, APressOutsideControlsReachesTheController) {
  StageWorld w({.sceneNum = 0});
  RecordingScene& scene = w.Record();
  w.Press();
  EXPECT_EQ(scene.calls, (Calls{"TouchScreen"}));
  w.Frame();
  EXPECT_EQ(scene.calls.size(), 1u) << "a held pointer is no new tap";
}

TEST(SceneDriver, TapKeysTapTheScreenAndTheBackKeyPressesTheMenuOrItsCloseButton) {
  StageWorld w({.sceneNum = 0});
  RecordingScene& scene = w.Record();
  Common& c = w.common();
  // A button left selected by an earlier press does not swallow a key.
  w.world.eventSystem().setSelected(c.MenuBtn);
  w.input.tapKeyDown = true;
  w.Frame();
  w.Frame();
  // The second frame shows that one key press gives one tap.
  EXPECT_EQ(scene.calls, (Calls{"TouchScreen"}));

  plat::SceneObject& close = w.world.createObject("CloseBtn", c.MenuPanel);
  close.addButton().addListener([&scene] { scene.calls.push_back("CloseBtn"); });
  scene.calls.clear();
  w.input.backKeyDown = true;
  w.Frame();
  EXPECT_EQ(scene.calls, Calls{}) << "neither button is shown";
  c.DispMenuBtn(true);
  for (int i = 0; i < 3; ++i) {
    w.input.backKeyDown = true;
    w.Frame();
  }
  // The menu button opens the panel and hides itself; the close button hides nothing, so it
  // is pressed again.
  EXPECT_EQ(scene.calls, (Calls{"ClickMenuBefore", "CloseBtn", "CloseBtn"}));
  EXPECT_TRUE(c.MenuPanel->activeSelf());
}

/// The screen pixel that the canvas maps to `canvas` (the mapping is linear).
plat::Vec2 ScreenPoint(const plat::World& world, plat::Vec2 canvas) {
  // Two sample pixels fix the linear mapping: o is the offset and u - o the scale for each axis.
  // With an offset of -377 and a scale of 0.5, canvas 0 comes from pixel 754.
  const plat::Vec2 o = world.screenToCanvas({0, 0}), u = world.screenToCanvas({1, 1});
  return {(canvas.x - o.x) / (u.x - o.x), (canvas.y - o.y) / (u.y - o.y)};
}

TEST(SceneDriver, PressingAChoiceButtonIsNoTapAndReportsItsNumber) {
  StageWorld w({.sceneNum = 0});
  RecordingScene& scene = w.Record();
  w.common().SelectBtn({"Yes&3", "#No&4"});
  ASSERT_EQ(w.common().SelList.size(), 2u);
  auto [low, high] = w.world.canvasRect(*w.common().SelList[1]);
  w.input.pointerPosition = ScreenPoint(w.world, {(low.x + high.x) / 2, (low.y + high.y) / 2});
  w.input.pointerHeld = true;
  w.Press();
  w.input.pointerHeld = false;
  // The button is clicked on release, so the press and the release go in separate frames with the
  // pointer at the same place.
  w.input.pointerUp = true;
  w.Frame();
  // The dark entry's number is 4 + 100 = 104. No TouchScreen stands beside it, so neither the
  // press nor the release also counted as a tap.
  EXPECT_EQ(scene.calls, (Calls{"ClickSelect 104"}));
  EXPECT_TRUE(w.common().SelList.empty());
  EXPECT_EQ(w.world.find("BtnSel"), nullptr) << "every choice button is freed at the frame end";
}

TEST(SceneDriver, ChoiceButtonsFormAColumnCentredOn105) {
  StageWorld w({.sceneNum = 0});
  w.Record();
  Common& c = w.common();
  c.SelectBtn({"Yes&3", "#No&4"});
  ASSERT_EQ(c.SelList.size(), 2u);
  EXPECT_EQ(c.SelList[0]->name(), "BtnSel");
  EXPECT_EQ(c.SelList[1]->name(), "BtnSelDark");
  // Buttons stand 94 apart around 105: (152 + 58) / 2 = 105, and a single one lies at 105 itself.
  // The x is the button's index in the list.
  EXPECT_EQ(c.SelList[0]->localPosition(), (plat::Vec3{0, 152, 0}));
  EXPECT_EQ(c.SelList[1]->localPosition(), (plat::Vec3{1, 58, 0}));
  EXPECT_EQ(c.SelList[0]->parent(), w.world.find("Canvas"));
  EXPECT_EQ(c.SelList[0]->firstTextInChildren()->text, "Yes");
  EXPECT_EQ(c.SelList[1]->firstTextInChildren()->text, "No");
  c.CloseSelectBtn();
  c.SelectBtn({"Only&1"});
  ASSERT_EQ(c.SelList.size(), 1u);
  EXPECT_EQ(c.SelList[0]->localPosition(), (plat::Vec3{0, 105, 0}));
  // An empty list adds nothing and leaves the button that is already there.
  c.SelectBtn({});
  EXPECT_EQ(c.SelList.size(), 1u);
}

TEST(SceneDriver, MalformedChoiceEntriesGetNoButtonAndDoNotCount) {
  StageWorld w({.sceneNum = 0});
  RecordingScene& scene = w.Record();
  Common& c = w.common();
  LogCapture log;
  c.SelectBtn({"bad", "a&b&7", "", "x&", "&5", "n&99999999999", "#d&2147483600", "y& 8 "});
  std::vector<std::string> expected;
  for (const char* bad : {"bad", "", "x&", "&5", "n&99999999999", "#d&2147483600"})
    expected.push_back(std::string("choice \"") + bad + "\": not a label, \"&\" and an integer");
  EXPECT_EQ(log.errors(), expected);
  ASSERT_EQ(c.SelList.size(), 2u);
  EXPECT_EQ(c.SelList[0]->firstTextInChildren()->text, "a&b");
  EXPECT_EQ(c.SelList[0]->localPosition(), (plat::Vec3{0, 152, 0}));
  EXPECT_EQ(c.SelList[1]->localPosition(), (plat::Vec3{1, 58, 0}));
  c.SelList[0]->button()->click();
  EXPECT_EQ(scene.calls, (Calls{"ClickSelect 7"}));
}

TEST(SceneDriver, MenuHidesAndRestoresTheChoices) {
  StageWorld w({.sceneNum = 0});
  RecordingScene& scene = w.Record();
  Common& c = w.common();
  c.SelectBtn({"A&1", "B&2"});
  c.DispMenuBtn(true);
  w.Obj("BtnMenu").button()->click();
  EXPECT_FALSE(w.Obj("BtnMenu").activeSelf());
  // The choices are only hidden and stay in SelList, so closing the panel can show the same
  // buttons again.
  EXPECT_FALSE(c.SelList[0]->activeSelf());
  EXPECT_TRUE(w.Obj("MenuPanel").activeSelf());
  c.CloseMenuPanel();
  EXPECT_TRUE(c.SelList[1]->activeSelf());
  EXPECT_FALSE(w.Obj("MenuPanel").activeSelf());
  EXPECT_EQ(scene.calls, (Calls{"ClickMenuBefore", "CloseMenuAfter"}));
}

TEST(SceneDriver, CanvasFollowsTheScreenShape) {
  const struct {
    int width, height;
    int vWidth, vHeight, oftY;
    float match;
    int errors;
  } cases[] = {
      {1080, 1920, 754, 1148, 54, 0, 0},
      {1200, 1920, 754, 1148, 54, 0, 0},  // 1.6 in single precision is a little above 1.6
      {1536, 2048, 768, 1022, 0, 1, 0},
      {1000, 1500, 1125, 1022, 0, 1, 0},
      {0, 1148, 768, 1022, 0, 1, 1},
  };
  // The first two screens are at least 1.6 times as high as wide and get the tall canvas, matched
  // by width and shifted by 54. The others, at 1.5 and about 1.33, are matched by height. A width
  // of 0 has no usable ratio, so it logs one error and takes the 768 x 1022 canvas.
  for (const auto& c : cases) {
    StageWorld w({.sceneNum = 0, .screenWidth = c.width, .screenHeight = c.height});
    const Vpos& v = *w.common().vpos;
    const plat::CanvasScaler& scaler = *w.Obj("Canvas").canvasScaler();
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    EXPECT_EQ(v.VWidth, c.vWidth);
    EXPECT_EQ(v.VHeight, c.vHeight);
    EXPECT_EQ(v.OftY, c.oftY);
    EXPECT_EQ(scaler.matchWidthOrHeight, c.match);
    EXPECT_EQ(scaler.referenceResolution, (plat::Vec2{float(c.vWidth), float(c.vHeight)}));
    // The menu button moves with the offset: 460 + 54 = 514 on the tall canvas, 460 on the other.
    EXPECT_EQ(w.Obj("BtnMenu").rect.anchoredPosition, (plat::Vec2{-300, float(460 + c.oftY)}));
    EXPECT_EQ(w.Errors(), c.errors);
  }
}

/// What a game scene's driver lays out on a screen: the canvas, the top controls and where the
/// menu button's centre is in screen pixels. Game scenes share the process-wide system data, so
/// only one lives at a time.
struct CanvasLayout {
  int vWidth = 0, vHeight = 0, oftY = 0;
  plat::CanvasScaler scaler;
  plat::Vec2 canvasSize, menuAt, skipAt, menuOnScreen;

  explicit CanvasLayout(const StageWorld& w) {
    const Vpos& v = *w.common().vpos;
    vWidth = v.VWidth, vHeight = v.VHeight, oftY = v.OftY;
    scaler = *w.Obj("Canvas").canvasScaler();
    canvasSize = w.world.canvasSize();
    menuAt = w.Obj("BtnMenu").rect.anchoredPosition;
    skipAt = w.Obj("BtnSkip").rect.anchoredPosition;
    const auto [lo, hi] = w.world.canvasRect(w.Obj("BtnMenu"));
    const float scale = static_cast<float>(w.input.screenWidth) / canvasSize.x;
    menuOnScreen = {(lo.x + hi.x) / 2 * scale + static_cast<float>(w.input.screenWidth) / 2,
                    (lo.y + hi.y) / 2 * scale + static_cast<float>(w.input.screenHeight) / 2};
  }
  bool operator==(const CanvasLayout& o) const {
    return vWidth == o.vWidth && vHeight == o.vHeight && oftY == o.oftY &&
           scaler.referenceResolution == o.scaler.referenceResolution &&
           scaler.matchWidthOrHeight == o.scaler.matchWidthOrHeight && canvasSize == o.canvasSize &&
           menuAt == o.menuAt && skipAt == o.skipAt;
  }
};

TEST(SceneDriver, AResizedScreenGetsTheCanvasOfAStartAtItsSize) {
  const struct {
    int fromWidth, fromHeight, toWidth, toHeight;
  } cases[] = {
      {768, 1148, 540, 1200},   // to a tall screen: width matched, top controls lower
      {540, 1200, 1000, 600},   // from a tall screen to a wide one
      {768, 1148, 1000, 1500},  // a wider canvas matched on height
      {540, 1200, 1080, 1920},  // tall to tall: nothing moves twice
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fromWidth) + " x " + std::to_string(c.fromHeight) + " to " +
                 std::to_string(c.toWidth) + " x " + std::to_string(c.toHeight));
    auto menuShown = [](StageWorld& w) {
      w.Obj("BtnMenu").rect.sizeDelta = {120, 60};
      w.common().DispMenuBtn(true);
    };
    std::optional<CanvasLayout> started;
    {
      StageWorld w({.screenWidth = c.toWidth, .screenHeight = c.toHeight});
      menuShown(w);
      started.emplace(w);
    }
    StageWorld resized({.screenWidth = c.fromWidth, .screenHeight = c.fromHeight});
    menuShown(resized);
    resized.input.screenWidth = c.toWidth;
    resized.input.screenHeight = c.toHeight;
    // The press lands in the frame that brings the new size, where the started screen has it.
    resized.input.pointerPosition = started->menuOnScreen;
    resized.Press();
    EXPECT_TRUE(CanvasLayout(resized) == *started);
    EXPECT_EQ(resized.world.eventSystem().selected(), &resized.Obj("BtnMenu"));
  }
}

TEST(SceneDriver, OnlyTheGameSceneSavesWhenDisabled) {
  for (int sceneNum : {0, 1}) {
    StageWorld w({.sceneNum = sceneNum});
    // Removes any record written during the set-up, so whatever is found afterwards was written by
    // the disabling.
    w.store->remove(Save::SystemKey);
    w.Obj("Main Camera").setActive(false);
    EXPECT_EQ(w.store->get(Save::SystemKey).empty(), sceneNum == 0) << "scene " << sceneNum;
  }
}

/// The driver hands the stage's long press to the menu panel, which ends it on a full slot.
TEST(SceneDriver, LongPressReachesTheMenuPanel) {
  for (bool full : {true, false}) {
    StageWorld w;
    Save::Instance().UnitsDt[3].SaveName = full ? "Room" : "";
    w.Obj("MenuPanel").behaviour<MenuBox>()->TmpSvNum = 3;
    w.anim().Add("#500");
    w.anim().LongPress = 1;
    w.Ticks(99);
    EXPECT_EQ(w.anim().LongPress, 1);
    w.Frame();
    EXPECT_EQ(w.anim().LongPress, full ? 2 : 0) << (full ? "full slot" : "empty slot");
  }
  // A press being counted keeps the scene busy, so that its ticks come on time.
  StageWorld w;
  w.anim().ClearCmd();
  EXPECT_TRUE(w.world.idle());
  w.anim().LongPress = 1;
  EXPECT_FALSE(w.world.idle());
  w.anim().LongPress = 2;
  EXPECT_TRUE(w.world.idle()) << "a long press that fired waits for the release only";
}

/// Each port of the stage is filled by its receiver: the game scene's scenario engine, the title
/// controller, the driver and its menu panel; a receiver that goes empties its port.
TEST(SceneDriver, EachReceiverFillsItsPortOfTheStage) {
  {
    StageWorld game;
    AnimEngine& a = game.anim();
    EXPECT_EQ(a.Scenario, &game.scn());
    EXPECT_EQ(a.Title, nullptr);
    EXPECT_EQ(a.Driver, &game.common());
    EXPECT_EQ(a.MenuPanel, game.common().MenuBox);
    EXPECT_NE(a.Content, nullptr);
    game.game().Scn.reset();
    EXPECT_EQ(a.Scenario, nullptr) << "the engine is gone";
  }
  StageWorld title({.sceneNum = 0});
  EXPECT_EQ(title.anim().Scenario, nullptr);
  EXPECT_EQ(title.anim().Title, title.common().TitleScript);
  title.Record();
  EXPECT_EQ(title.anim().Title, nullptr) << "the title controller is gone";
}

}  // namespace
