// The making picture viewer on the built-in "ShowMaking" layout: zoom limits, drags, pinches,
// the fitting of the picture and the back button's alpha, the guide and the back button.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "persist/Save.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "scene/MoveMaking.h"
#include "tests/common/LogCapture.h"
#include "tests/scene/AssetWorld.h"

namespace {

using Events = MoveMaking::Events;
using plat::TouchPhase;
using plat::Vec2;

constexpr float kFrame = 1.0f / 60;

/// The built-in viewer on a screen of the given size, its picture rect resized and centred before
/// it starts.
class Viewer : public AssetWorld {
 public:
  Viewer(int width, int height, Vec2 picture, int execScn = 1) {
    Save::Create(*store).ExecScn = execScn;
    errors_ = plat::loggedErrorCount();
    if (!world.loadSceneNow("ShowMaking")) throw std::runtime_error("no ShowMaking layout");
    Obj("MakingImg").rect.sizeDelta = picture;
    Obj("MakingImg").rect.anchoredPosition = {0, 0};
    input.screenWidth = width;
    input.screenHeight = height;
    Frame(0);
  }

  MoveMaking& mm() const { return *world.find("MakingImg")->behaviour<MoveMaking>(); }
  int Errors() const { return plat::loggedErrorCount() - errors_; }
  float Alpha() const { return Obj("BtnBack").image()->color.a; }

  void Frame(float dt = kFrame) {
    world.runFrame(dt, input);
    input.pointerDown = input.rightDown = false;
  }
  /// One frame with these touches (phase and position each).
  void Touch(const std::vector<std::pair<TouchPhase, Vec2>>& touches) {
    input.touches.clear();
    for (const auto& [phase, at] : touches) {
      plat::Touch touch;
      touch.fingerId = static_cast<int>(input.touches.size());
      touch.phase = phase;
      touch.position = at;
      input.touches.push_back(touch);
    }
    Frame();
    input.touches.clear();
  }
  /// One finger from `from` to `to`: a press frame, a move frame, a release frame.
  void Drag(Vec2 from, Vec2 to) {
    Touch({{TouchPhase::Began, from}});
    Touch({{TouchPhase::Moved, to}});
    Touch({{TouchPhase::Ended, to}});
  }
  /// Two fingers that begin `startDist` apart and move to `endDist` apart, on one line.
  void Pinch(float startDist, float endDist) {
    const Vec2 centre{540, 960};
    Touch({{TouchPhase::Began, centre}, {TouchPhase::Began, {centre.x + startDist, centre.y}}});
    Touch({{TouchPhase::Moved, centre}, {TouchPhase::Moved, {centre.x + endDist, centre.y}}});
    Touch({{TouchPhase::Ended, centre}, {TouchPhase::Ended, {centre.x + endDist, centre.y}}});
  }
  /// Frames until the guide reaches `event` (at most ten seconds).
  void RunTo(Events event) {
    for (int i = 0; i < 600 && mm().IsEvent != event; ++i) Frame();
  }

 private:
  int errors_ = 0;
};

TEST(MakingViewer, StartUpFitsTheWidthAndPlacesTheBackButton) {
  struct Case {
    int width, height;
    float scaleMin;
    Vec2 back;
  };
  for (const Case& c : {Case{1080, 1920, 2, {-460, -910}}, Case{1080, 2340, 2, {-460, -1070}},
                        Case{540, 1080, 1, {-190, -490}}}) {
    Viewer v(c.width, c.height, {540, 3000});
    const MoveMaking& m = v.mm();
    EXPECT_EQ(m.ScaleMin, c.scaleMin) << c.height;
    EXPECT_EQ(m.ScaleMax, 2 * c.scaleMin) << c.height;
    EXPECT_EQ(m.Scale, c.scaleMin);
    EXPECT_EQ(v.Obj("MakingImg").rect.scale, (plat::Vec3{c.scaleMin, c.scaleMin, 1}));
    EXPECT_EQ(v.Obj("BtnBack").rect.anchoredPosition, c.back) << c.height;
    EXPECT_EQ(v.Obj("Curtain").rect.sizeDelta, (Vec2{c.width + 2.0f, c.height + 2.0f}));
    EXPECT_EQ(v.Obj("Curtain").animator()->state, "BtoG");
    EXPECT_FALSE(v.Obj("ImgArrow").activeSelf());
    EXPECT_FALSE(v.Obj("ImgFinger1").activeSelf());
    EXPECT_FALSE(v.Obj("ImgFinger2").activeSelf());
    EXPECT_EQ(v.Obj("ImgHand").image()->picture, "Making/MkHand1");
    EXPECT_EQ(m.IsEvent, Events::FadeIn);
    EXPECT_EQ(v.Errors(), 0);
  }
}

TEST(MakingViewer, AResizedScreenShowsWhatAStartAtItsSizeShows) {
  struct Shown {
    float scale, scaleMin, scaleMax;
    Vec2 picture, back, curtain;
  };
  auto shown = [](const Viewer& v) {
    const MoveMaking& m = v.mm();
    return Shown{m.Scale,
                 m.ScaleMin,
                 m.ScaleMax,
                 v.Obj("MakingImg").rect.anchoredPosition,
                 v.Obj("BtnBack").rect.anchoredPosition,
                 v.Obj("Curtain").rect.sizeDelta};
  };
  const struct { int width, height; } sizes[] = {{540, 1200}, {1000, 600}, {1440, 2560}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    Shown started{};
    {
      Viewer v(size.width, size.height, {720, 3840});
      started = shown(v);
    }
    Viewer v(1080, 1920, {720, 3840});
    v.input.screenWidth = size.width;
    v.input.screenHeight = size.height;
    v.Frame();
    const Shown resized = shown(v);
    EXPECT_FLOAT_EQ(resized.scale, started.scale);
    EXPECT_FLOAT_EQ(resized.scaleMax, started.scaleMax);
    EXPECT_NEAR(resized.picture.y, started.picture.y, 0.01f);
    EXPECT_EQ(resized.back, started.back);
    EXPECT_EQ(resized.curtain, started.curtain);
  }
  // A picture zoomed all the way in stays zoomed all the way in.
  Viewer v(1080, 1920, {720, 3840});
  v.Pinch(100, 400);
  ASSERT_FLOAT_EQ(v.mm().Scale, v.mm().ScaleMax);
  v.input.screenWidth = 540;
  v.input.screenHeight = 1200;
  v.Frame();
  EXPECT_FLOAT_EQ(v.mm().Scale, 1.5f);
  EXPECT_FLOAT_EQ(v.mm().ScaleMax, 1.5f);
}

TEST(MakingViewer, TheHandOverValueChoosesThePicture) {
  EXPECT_EQ(Viewer(1080, 1920, {540, 3000}, -1).Obj("MakingImg").image()->picture,
            "lumoxImg/scn_jp/Maegaki");
  EXPECT_EQ(Viewer(1080, 1920, {540, 3000}, 0).Obj("MakingImg").image()->picture,
            "lumoxImg/scn_jp/Making");
}

TEST(MakingViewer, ADragStopsAtTheEdgesAndTheBackButtonFollowsIt) {
  // At scale 2 the picture is 2320 high on a 1920 screen: hy = 200, and hx = 0.
  Viewer v(1080, 1920, {540, 1160});
  v.Drag({500, 500}, {560, 800});  // 300 px upwards, and sideways
  EXPECT_EQ(v.mm().ImgY, 200);
  EXPECT_EQ(v.mm().ImgX, 0);
  EXPECT_EQ(v.Obj("MakingImg").rect.anchoredPosition, (Vec2{0, 200}));
  EXPECT_EQ(v.Alpha(), 1);
  v.Drag({500, 800}, {500, 300});  // from 200 down by 500
  EXPECT_EQ(v.mm().ImgY, -200);
  EXPECT_EQ(v.Alpha(), 0.5f);
  v.Drag({500, 500}, {500, 700});  // 0: below 4/15 of hy, still the lower bound
  EXPECT_EQ(v.mm().ImgY, 0);
  EXPECT_EQ(v.Alpha(), 0.5f);
  v.Drag({500, 500}, {500, 600});  // 100 = hy / 2: 0.5 × 0.75 + 0.3
  EXPECT_FLOAT_EQ(v.Alpha(), 0.675f);
}

TEST(MakingViewer, APictureShorterThanTheScreenStaysOnTheBottomEdge) {
  // At scale 2 the picture is 1200 high: hy = −360, the picture's centre 360 below the screen's.
  Viewer v(1080, 1920, {540, 600});
  EXPECT_EQ(v.mm().ImgY, -360);
  for (float dy : {500.0f, -800.0f, 40.0f}) {
    v.Drag({500, 900}, {500, 900 + dy});
    EXPECT_EQ(v.mm().ImgY, -360) << dy;
    EXPECT_EQ(v.Obj("MakingImg").rect.anchoredPosition.y, -360) << dy;
  }
}

TEST(MakingViewer, APictureExactlyAsTallAsTheScreenShowsAHalfTransparentButton) {
  // hy = 0: the alpha formula divides 0 by 0, which counts as not above 0.5.
  Viewer v(1080, 1920, {540, 960});
  v.Drag({500, 500}, {500, 900});
  EXPECT_EQ(v.mm().ImgY, 0);
  EXPECT_EQ(v.Alpha(), 0.5f);
}

TEST(MakingViewer, APinchZoomsBetweenTheLimits) {
  struct Case {
    float from, to, scale;
  };
  for (const Case& c : {Case{100, 150, 3}, Case{100, 500, 4}, Case{100, 10, 2}}) {
    Viewer v(1080, 1920, {540, 3000});
    v.Pinch(c.from, c.to);
    EXPECT_FLOAT_EQ(v.mm().Scale, c.scale) << c.to;
    EXPECT_FLOAT_EQ(v.Obj("MakingImg").rect.scale.x, c.scale) << c.to;
  }
  // A second pinch starts from where the first left the zoom.
  Viewer v(1080, 1920, {540, 3000});
  v.Pinch(100, 150);
  v.Pinch(300, 200);
  EXPECT_FLOAT_EQ(v.mm().Scale, 2);
}

TEST(MakingViewer, ZoomingOutKeepsThePictureOverTheScreen) {
  Viewer v(1080, 1920, {540, 3000});
  v.Pinch(100, 200);  // scale 4: the picture is 2160 wide, hx = 540
  v.Drag({100, 100}, {1000, 2900});
  EXPECT_EQ(v.mm().ImgX, 540);
  EXPECT_EQ(v.mm().ImgY, 2800);
  v.Pinch(200, 100);  // back to 2: hx = 0, hy = 2040
  EXPECT_EQ(v.Obj("MakingImg").rect.anchoredPosition, (Vec2{0, 2040}));
}

TEST(MakingViewer, TheFirstTwoTouchesPinchAndAThirdIsIgnored) {
  Viewer v(1080, 1920, {540, 3000});
  const Vec2 far{50, 50};
  v.Touch(
      {{TouchPhase::Began, {400, 900}}, {TouchPhase::Began, {500, 900}}, {TouchPhase::Began, far}});
  v.Touch({{TouchPhase::Moved, {400, 900}},
           {TouchPhase::Moved, {550, 900}},
           {TouchPhase::Moved, {1000, 1800}}});
  EXPECT_FLOAT_EQ(v.mm().Scale, 3);
}

TEST(MakingViewer, TheSecondFingerDecidesWhetherAPinchBeginsOrMoves) {
  // The first finger rests while the second comes down and moves away: a pinch.
  Viewer v(1080, 1920, {540, 3000});
  v.Touch({{TouchPhase::Stationary, {400, 900}}, {TouchPhase::Began, {500, 900}}});
  EXPECT_EQ(v.mm().Phase, MoveMaking::Phases::Began);
  EXPECT_EQ(v.mm().FirstDist, 100);
  v.Touch({{TouchPhase::Stationary, {400, 900}}, {TouchPhase::Moved, {550, 900}}});
  EXPECT_FLOAT_EQ(v.mm().Scale, 3);
  // The first finger moving while the second rests neither begins nor moves one.
  v.Touch({{TouchPhase::Moved, {300, 900}}, {TouchPhase::Stationary, {550, 900}}});
  EXPECT_EQ(v.mm().Phase, MoveMaking::Phases::Stationary);
  EXPECT_FLOAT_EQ(v.mm().Scale, 3);
}

TEST(MakingViewer, TheRightMouseButtonIsTheSecondFinger) {
  Viewer v(1080, 1920, {540, 3000});
  auto mouse = [&](bool left, bool down, bool held, Vec2 at) {
    v.input.pointerPosition = at;
    (left ? v.input.pointerDown : v.input.rightDown) = down;
    (left ? v.input.pointerHeld : v.input.rightHeld) = held;
    v.Frame();
  };
  mouse(true, true, true, {400, 900});  // the first finger: the last left press
  mouse(true, false, false, {400, 900});
  mouse(false, true, true, {500, 900});  // the right button goes down 100 away
  EXPECT_EQ(v.mm().Phase, MoveMaking::Phases::Began);
  mouse(false, false, true, {600, 900});  // held and moved: 200 away
  EXPECT_FLOAT_EQ(v.mm().Scale, 4);
  mouse(false, false, false, {600, 900});
  EXPECT_EQ(v.mm().Phase, MoveMaking::Phases::None);
  // The left button held drags.
  mouse(true, true, true, {500, 900});
  mouse(true, false, true, {500, 1100});
  EXPECT_EQ(v.mm().ImgY, v.mm().FirstY + 200);
}

TEST(MakingViewer, APinchThatBeginsOnOnePointStartsAfreshInsteadOfDividingByZero) {
  Viewer v(1080, 1920, {540, 3000});
  v.Touch({{TouchPhase::Began, {500, 900}}, {TouchPhase::Began, {500.5f, 900}}});
  v.Touch({{TouchPhase::Moved, {500, 900}}, {TouchPhase::Moved, {600, 900}}});
  EXPECT_EQ(v.mm().Scale, 2) << "the first move only measures";
  EXPECT_EQ(v.mm().FirstDist, 100);
  v.Touch({{TouchPhase::Moved, {500, 900}}, {TouchPhase::Moved, {650, 900}}});
  EXPECT_FLOAT_EQ(v.mm().Scale, 3);
  EXPECT_TRUE(std::isfinite(v.Obj("MakingImg").rect.anchoredPosition.y));
}

TEST(MakingViewer, APictureRectWithoutWidthIsLoggedAndTheBackButtonStillWorks) {
  LogCapture log;
  Viewer v(1080, 1920, {0, 3000});
  EXPECT_EQ(log.errors(), std::vector<std::string>{"scenes/ShowMaking.json: MakingImg: the "
                                                   "picture's rect has no width; it cannot zoom"});
  EXPECT_EQ(v.mm().ScaleMin, 1);
  EXPECT_EQ(v.mm().ScaleMax, 1);
  v.Pinch(100, 300);
  EXPECT_EQ(v.mm().Scale, 1);
  v.Obj("BtnBack").button()->click();
  for (int i = 0; i < 40 && v.world.sceneName() == "ShowMaking"; ++i) v.Frame();
  EXPECT_EQ(v.world.sceneName(), "Title");
}

TEST(MakingViewer, TheGuideRunsFourSecondsAndLeavesOnlyThePicture) {
  Viewer v(1080, 1920, {540, 3000});
  std::vector<std::pair<Events, int>> steps{{Events::FadeIn, 0}};
  int frame = 0;
  while (v.mm().IsEvent != Events::None && frame < 600) {
    EXPECT_FALSE(v.mm().idle());
    v.Frame(1.0f / 64);  // exact in binary: a step of 0.5 s is 32 whole frames
    ++frame;
    if (v.mm().IsEvent != steps.back().first) steps.push_back({v.mm().IsEvent, frame});
    if (v.mm().IsEvent == Events::Caption1 && steps.back().second == frame) {
      EXPECT_TRUE(v.Obj("ImgArrow").activeSelf()) << "the arrow comes with the swipe";
      EXPECT_EQ(v.Obj("ImgArrow").image()->picture, "Making/MkArrow1");
      EXPECT_EQ(v.Obj("ImgHand").animator()->state, "Swaip");
    }
    if (v.mm().IsEvent == Events::Caption2 && steps.back().second == frame) {
      EXPECT_TRUE(v.Obj("ImgArrow").activeSelf());
      EXPECT_EQ(v.Obj("ImgHand").rect.anchoredPosition, (Vec2{60, -65.6f}));
      EXPECT_EQ(v.Obj("ImgHand").image()->picture, "Making/MkHand2");
      EXPECT_EQ(v.Obj("ImgArrow").image()->picture, "Making/MkArrow2");
      EXPECT_EQ(v.Obj("ImgFinger1").animator()->state, "Finger1");
      EXPECT_EQ(v.Obj("ImgFinger2").animator()->state, "Finger2");
      EXPECT_TRUE(v.Obj("ImgFinger1").activeInHierarchy());
    }
    if (v.mm().IsEvent == Events::BackFlush && steps.back().second == frame) {
      EXPECT_FALSE(v.Obj("ImgArrow").activeSelf());
      EXPECT_EQ(v.Obj("BtnBack").animator()->state, "BackFlash");
    }
  }
  // Each step ends in the first frame past its length: 33, 65, 65, 65 and 33 frames.
  const std::vector<std::pair<Events, int>> expected{
      {Events::FadeIn, 0},      {Events::Caption1, 33},    {Events::Caption2, 98},
      {Events::BackFlush, 163}, {Events::CaptionEnd, 228}, {Events::None, 261}};
  EXPECT_EQ(steps, expected);
  EXPECT_TRUE(v.mm().idle());
  EXPECT_FALSE(v.Obj("Curtain").activeSelf());
  EXPECT_FALSE(v.Obj("BtnBack").animator()->enabled);
  EXPECT_TRUE(v.Obj("BtnBack").activeSelf());
  // The hand and the fingers went with the curtain and stay hidden when it comes back.
  v.Obj("BtnBack").button()->click();
  v.Frame();
  v.Frame();
  EXPECT_TRUE(v.Obj("Curtain").activeSelf());
  for (const char* guide : {"ImgHand", "ImgFinger1", "ImgFinger2", "ImgArrow"})
    EXPECT_FALSE(v.Obj(guide).activeInHierarchy()) << guide;
}

TEST(MakingViewer, DragAndPinchWorkUnderTheCurtain) {
  Viewer v(1080, 1920, {540, 3000});
  v.Pinch(100, 150);
  EXPECT_EQ(v.mm().IsEvent, Events::FadeIn);
  EXPECT_FLOAT_EQ(v.mm().Scale, 3);
}

TEST(MakingViewer, BackDuringTheGuideLoadsTheTitleOnceHalfASecondHasGathered) {
  Viewer v(1080, 1920, {540, 3000});
  v.RunTo(Events::Caption1);
  for (int i = 0; i < 7; ++i) v.Frame(0.1f);
  ASSERT_EQ(v.mm().IsEvent, Events::Caption1);
  v.Obj("BtnBack").button()->click();
  EXPECT_EQ(v.mm().IsEvent, Events::FadeOut);
  EXPECT_NEAR(v.mm().DeltaTime, 0.7f, 1e-5f) << "the time of the step that was cut short stays";
  EXPECT_FALSE(v.Obj("BtnBack").activeSelf());
  EXPECT_TRUE(v.Obj("Curtain").activeSelf());
  EXPECT_EQ(v.Obj("Curtain").animator()->state, "CtoB");
  v.Frame();
  EXPECT_EQ(v.world.sceneName(), "Title");
}

TEST(MakingViewer, TheBackKeyPressesTheBackButton) {
  Viewer v(1080, 1920, {540, 3000});
  v.RunTo(Events::None);
  v.input.backKeyDown = true;
  v.Frame();
  v.input.backKeyDown = false;
  EXPECT_EQ(v.mm().IsEvent, Events::FadeOut);
  EXPECT_FALSE(v.Obj("BtnBack").activeSelf());
  EXPECT_EQ(v.Obj("Curtain").animator()->state, "CtoB");
  for (int i = 0; i < 40 && v.world.sceneName() != "Title"; ++i) v.Frame();
  EXPECT_EQ(v.world.sceneName(), "Title");
}

}  // namespace
