#pragma once
// MoveMaking: the making picture viewer, the one component of the scene "ShowMaking", on the
// picture's own object.
//
// At start it shows the foreword picture ("Maegaki") when `Save.ExecScn` is negative, else the
// making picture ("Making"), scaled to the screen width, and starts a 4 s guide over a curtain.
// Every frame it runs the guide (or the closing fade) and reads the pointer: one finger (the
// mouse's left button) drags, two fingers (the right button as the second) pinch-zoom between
// the screen width and twice that. The back button (or the back key) fades to black and loads
// "Title". The layout works in screen pixels at scale 1 with the picture, the curtain and the
// back button anchored at the screen centre. A missing object is logged and its steps are skipped;
// a picture rect of no width is logged and zooms neither way. Main thread only.

#include "platform/Math.h"
#include "platform/Scene.h"

class MoveMaking : public plat::Behaviour {
 public:
  /// The pointer's phase this frame; 0 to 4 are the platform's touch phases.
  enum class Phases {
    None = 99,
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Canceled = 4,
    Release = 5
  };
  /// The step of the opening guide or of the closing fade.
  enum class Events {
    None = 0,
    FadeIn = 1,
    Caption1 = 2,
    Caption2 = 3,
    BackFlush = 4,
    CaptionEnd = 5,
    FadeOut = 6
  };

  /// The name of the picture object in the layout (the transcript finds the viewer by it).
  static constexpr const char* ObjectName = "MakingImg";

  void start() override;
  void update(float dt) override;
  /// A screen of a new shape: the zoom limits, the back button and the curtain follow it.
  void onScreenResize() override;
  /// Busy while the guide or the closing fade runs.
  bool idle() const override { return IsEvent == Events::None; }

  /// Reads the pointer into `Phase`, `Pos1` and `Pos2`: 0 no input, 1 a drag, else the number of
  /// touches of a pinch (the right mouse button counts as 2).
  int GetTouch();
  /// Clamps `Scale` to the zoom limits, applies it and fits the picture.
  void ImgScale();
  /// Moves the picture by the current drag and fits it.
  void ImgMove();
  /// Keeps the picture over the whole screen; the back button grows opaque towards the lower end.
  void Fitting();
  /// Click handler of the back button: fade to black, then the title.
  void ClickBtnBack();

  Events IsEvent = Events::None;
  float DeltaTime = 0;
  float AnimTime = 0;
  plat::SceneObject* Curtain = nullptr;
  plat::Animator* CurtainAnim = nullptr;
  plat::SceneObject* BtnBack = nullptr;
  plat::Image* BackImg = nullptr;
  plat::SceneObject* Arrow = nullptr;
  plat::SceneObject* Hand = nullptr;
  plat::SceneObject* Fing1 = nullptr;
  plat::SceneObject* Fing2 = nullptr;
  plat::RectTransform* rt = nullptr;
  float ScrWidth = 0, ScrHeight = 0;
  float ImgWidth = 0, ImgHeight = 0;
  float ImgX = 0, ImgY = 0;
  float Scale = 1;
  float FirstScale = 1;
  float ScaleMin = 1, ScaleMax = 1;
  Phases Phase = Phases::None;
  float FirstX = 0, FirstY = 0;
  plat::Vec2 Pos1, Pos2;
  float FirstDist = 0;
  float DragDist = 0;

 private:
  /// The guide's step whose time is up; sets the next one.
  void EndEvent();
  /// The zoom limits for the screen width: the picture as wide as the screen, and twice that.
  void FitScaleLimits();
  /// The back button in the screen's lower left corner.
  void PlaceBackButton();
  /// The curtain over the whole screen.
  void CoverScreen();
  /// The scene object `name`, or nullptr with a logged error.
  plat::SceneObject* Bind(const char* name) const;
};
