#include "scene/MoveMaking.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "persist/Save.h"
#include "platform/Log.h"
#include "platform/World.h"

namespace {

constexpr const char* kLayout = "scenes/ShowMaking.json";

std::string Number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}

// v kept within −h … h, each bound tested on its own: for a picture shorter than the screen h is
// negative, the bounds cross and the result is always h (its lower edge on the screen's).
float Bound(float v, float h) {
  if (v < -h) v = -h;
  if (v > h) v = h;
  return v;
}

float Distance(plat::Vec2 a, plat::Vec2 b) { return std::hypot(b.x - a.x, b.y - a.y); }

// This and the two helpers below accept null, so an object that Bind could not find is logged once
// and then skipped.
void Show(plat::SceneObject* object, bool show) {
  if (object) object->setActive(show);
}

void SetPicture(plat::SceneObject* object, const char* picture) {
  if (object && object->image()) object->image()->picture = picture;
}

void Play(plat::SceneObject* object, const char* state) {
  if (object && object->animator()) object->animator()->play(state);
}

}  // namespace

plat::SceneObject* MoveMaking::Bind(const char* name) const {
  plat::SceneObject* object = world().find(name);
  if (!object) plat::logError(std::string(kLayout) + ": no object \"" + name + "\"");
  return object;
}

void MoveMaking::start() {
  const plat::InputSnapshot& input = world().input();
  ScrWidth = static_cast<float>(input.screenWidth);
  ScrHeight = static_cast<float>(input.screenHeight);
  plat::logDiagnostic("screen: " + Number(ScrWidth) + ", " + Number(ScrHeight));

  plat::Image* image = owner().image();
  if (!image) image = &owner().addImage();
  image->picture =
      std::string("lumoxImg/scn_jp/") + (::Save::Instance().ExecScn < 0 ? "Maegaki" : "Making");

  rt = &owner().rect;
  ImgWidth = rt->sizeDelta.x;
  ImgHeight = rt->sizeDelta.y;
  ImgX = rt->anchoredPosition.x;
  ImgY = rt->anchoredPosition.y;
  if (ImgWidth > 0) {
    FitScaleLimits();
  } else {
    // The limits would divide by zero: the picture keeps its size and the back button works.
    plat::logError(std::string(kLayout) + ": " + owner().name() +
                   ": the picture's rect has no width; it cannot zoom");
    ScaleMin = ScaleMax = 1;
  }
  plat::logDiagnostic("scale (Min,Max) : " + Number(ScaleMin) + ", " + Number(ScaleMax));
  Scale = ScaleMin;

  BtnBack = Bind("BtnBack");
  if (BtnBack) {
    PlaceBackButton();
    if (BtnBack->button()) BtnBack->button()->addListener([this] { ClickBtnBack(); });
    else plat::logError(std::string(kLayout) + ": \"BtnBack\" has no button");
    BackImg = BtnBack->image();
  }

  Arrow = Bind("ImgArrow");
  SetPicture(Arrow, "Making/MkArrow1");
  Hand = Bind("ImgHand");
  SetPicture(Hand, "Making/MkHand1");
  Fing1 = Bind("ImgFinger1");
  Fing2 = Bind("ImgFinger2");
  Show(Fing1, false);
  Show(Fing2, false);
  Show(Arrow, false);

  Curtain = Bind("Curtain");
  if (Curtain) {
    Curtain->rect.anchoredPosition = {0, 0};
    CoverScreen();
    CurtainAnim = Curtain->animator();
  }
  if (CurtainAnim) CurtainAnim->play("BtoG");

  AnimTime = 0.5f;
  IsEvent = Events::FadeIn;
  ImgScale();
}

void MoveMaking::FitScaleLimits() {
  ScaleMin = ScrWidth / ImgWidth;
  ScaleMax = 2 * ScaleMin;
}

void MoveMaking::PlaceBackButton() {
  float y = (100 - ScrHeight) * 0.5f;
  if (ScrHeight / ScrWidth > 2) y += 50;
  BtnBack->rect.anchoredPosition = {(160 - ScrWidth) * 0.5f, y};
}

void MoveMaking::CoverScreen() { Curtain->rect.sizeDelta = {ScrWidth + 2, ScrHeight + 2}; }

void MoveMaking::onScreenResize() {
  const plat::InputSnapshot& input = world().input();
  ScrWidth = static_cast<float>(input.screenWidth);
  ScrHeight = static_cast<float>(input.screenHeight);
  // The zoom and the place stay what they were relative to the screen width, so an unzoomed
  // picture is unzoomed on the new screen too, as a start there would show it.
  if (ImgWidth > 0) {
    const float oldMin = ScaleMin;
    FitScaleLimits();
    const float k = oldMin > 0 ? ScaleMin / oldMin : 1;
    Scale *= k;
    ImgX *= k;
    ImgY *= k;
  }
  if (BtnBack) PlaceBackButton();
  if (Curtain) CoverScreen();
  ImgScale();
}

// Each case finishes the running step, prepares the next and sets its length in AnimTime. The
// opening takes 0.5 + 1 + 1 + 1 + 0.5 = 4 seconds, plus what each step overruns its time within a
// frame.
void MoveMaking::EndEvent() {
  switch (IsEvent) {
    case Events::FadeIn:
      Show(Arrow, true);
      Play(Hand, "Swaip");
      IsEvent = Events::Caption1;
      AnimTime = 1;
      break;
    case Events::Caption1:
      Play(Hand, "Idle");
      SetPicture(Arrow, "Making/MkArrow2");
      SetPicture(Hand, "Making/MkHand2");
      if (Hand) Hand->rect.anchoredPosition = {60, -65.6f};
      Show(Fing1, true);
      Show(Fing2, true);
      Play(Fing1, "Finger1");
      Play(Fing2, "Finger2");
      IsEvent = Events::Caption2;
      AnimTime = 1;
      break;
    case Events::Caption2:
      Show(Arrow, false);
      Play(BtnBack, "BackFlash");
      IsEvent = Events::BackFlush;
      AnimTime = 1;
      break;
    case Events::BackFlush:
      // The flash is over, so its animator is switched off for the rest of the scene.
      if (BtnBack && BtnBack->animator()) BtnBack->animator()->enabled = false;
      if (CurtainAnim) CurtainAnim->play("GtoC");
      IsEvent = Events::CaptionEnd;
      AnimTime = 0.5f;
      break;
    case Events::CaptionEnd:
      Show(Curtain, false);
      Fitting();
      IsEvent = Events::None;
      break;
    case Events::FadeOut:
      world().loadScene("Title");
      IsEvent = Events::None;
      break;
    case Events::None: break;
  }
}

void MoveMaking::update(float dt) {
  // The back key presses the back button, as a click would before this frame's step; in the
  // other scenes it presses the menu's buttons.
  if (world().input().backKeyDown) plat::pressShownButton(BtnBack);

  if (IsEvent != Events::None) {
    DeltaTime += dt;
    if (DeltaTime > AnimTime) {
      EndEvent();
      DeltaTime = 0;
    }
  }

  const int n = GetTouch();
  if (n == 0) return;
  if (n == 1) {
    if (Phase == Phases::Began) {
      FirstX = ImgX;
      FirstY = ImgY;
    } else if (Phase == Phases::Moved) {
      ImgMove();
    }
    return;
  }
  if (Phase == Phases::Began) {
    FirstScale = Scale;
    FirstDist = Distance(Pos1, Pos2);
  } else if (Phase == Phases::Moved) {
    DragDist = Distance(Pos1, Pos2);
    if (!(FirstDist >= 1)) {
      // Two points that started (almost) together give no ratio to zoom by: start afresh here.
      FirstDist = DragDist;
      FirstScale = Scale;
      return;
    }
    Scale = DragDist * FirstScale / FirstDist;
    ImgScale();
  }
}

// Returns the number of points and leaves their state in Phase, Pos1 and Pos2. Any touch takes
// precedence over the mouse.
int MoveMaking::GetTouch() {
  const plat::InputSnapshot& input = world().input();
  const auto& touches = input.touches;
  if (!touches.empty()) {
    // The cast relies on Phases having the same numeric values as the platform's touch phases.
    Phase = static_cast<Phases>(touches[0].phase);
    if (touches.size() >= 2) {
      // The second finger decides whether a pinch begins or moves.
      Phase = static_cast<Phases>(touches[1].phase);
      Pos1 = touches[0].position;
      Pos2 = touches[1].position;
      return static_cast<int>(touches.size());
    }
    // Pos1 keeps the starting point and Pos2 follows the finger; the remaining phases leave both
    // unchanged.
    if (Phase == Phases::Moved) Pos2 = touches[0].position;
    else if (Phase == Phases::Began) Pos1 = touches[0].position;
    return 1;
  }
  // The mouse: the left button drags; the right button is a second finger whose partner is the
  // point of the last left press.
  auto read = [&](Phases phase, plat::Vec2& pos, int count) {
    Phase = phase;
    pos = input.pointerPosition;
    return count;
  };
  // Press is tested before hold, so a frame that reports both begins the gesture and stores its
  // starting point. The left button wins over the right.
  if (input.pointerDown) return read(Phases::Began, Pos1, 1);
  if (input.pointerHeld) return read(Phases::Moved, Pos2, 1);
  if (input.rightDown) return read(Phases::Began, Pos2, 2);
  if (input.rightHeld) return read(Phases::Moved, Pos2, 2);
  Phase = Phases::None;
  return 0;
}

void MoveMaking::ImgScale() {
  if (Scale < ScaleMin) Scale = ScaleMin;
  if (Scale > ScaleMax) Scale = ScaleMax;
  if (rt) rt->scale = {Scale, Scale, 1};
  // A new scale changes how far the picture may move, so the position is clamped again.
  Fitting();
}

void MoveMaking::ImgMove() {
  // Starting at 20 and dragging from 300 to 340 gives 60. The sum restarts from FirstX each frame,
  // so after a drag past the edge the picture moves again only once the finger is back within
  // range.
  ImgX = FirstX + Pos2.x - Pos1.x;
  ImgY = FirstY + Pos2.y - Pos1.y;
  Fitting();
}

void MoveMaking::Fitting() {
  // At the smallest scale the limit is 0, so the picture cannot move sideways; at twice that it is
  // half the screen width each way.
  ImgX = Bound(ImgX, (ImgWidth * Scale - ScrWidth) * 0.5f);
  const float hy = (ImgHeight * Scale - ScrHeight) * 0.5f;
  ImgY = Bound(ImgY, hy);
  if (rt) rt->anchoredPosition = {ImgX, ImgY};

  // A picture exactly as tall as the screen has hy = 0: 0 / 0 is no number and counts as low.
  float a = ImgY / hy * 0.75f + 0.3f;
  if (!(a > 0.5f)) a = 0.5f;
  else if (a > 1) a = 1;
  if (BackImg) BackImg->color = {1, 1, 1, a};
}

// Hiding the button prevents a second click. Replacing IsEvent drops any hints still to come, and
// EndEvent loads the title once the fade time has passed.
void MoveMaking::ClickBtnBack() {
  Show(BtnBack, false);
  // CaptionEnd hid the curtain, so it is shown again before its animation is played.
  Show(Curtain, true);
  if (CurtainAnim) CurtainAnim->play("CtoB");
  AnimTime = 0.5f;
  IsEvent = Events::FadeOut;
}
