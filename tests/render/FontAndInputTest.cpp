/*
 * Checks the lookup of fonts by character and the turning of SDL events into the input snapshot of
 * a frame. The input tests build their events by hand and pass them straight to the input object,
 * so they need no window. A frame starts with beginFrame, which sets the screen size that
 * positions are worked out from and ends whatever lasts one frame; apply then adds events on top.
 * What stays from frame to frame, such as held buttons, touches and focus, makes the order of the
 * steps in a test matter.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <tuple>

#include "platform/sdl/FontSet.h"
#include "platform/sdl/SdlInput.h"

namespace {

using plat::TouchPhase;

TEST(Fonts, LatinJapaneseAndThaiEachFindAFontThatHasThem) {
  ASSERT_EQ(TTF_Init(), 0);
  {
    // The block ends the font set's life before TTF_Quit, since fonts must be closed while SDL_ttf
    // is still running.
    plat::FontSet fonts;
    ASSERT_TRUE(fonts.usable());
    // The second argument is the face of the text before, -1 when there is none. Each lookup
    // starts from the face found last, so a face that lacks the character has to be left for
    // another.
    int latin = fonts.faceFor(U'A', -1), japanese = fonts.faceFor(U'猫', latin);
    int thai = fonts.faceFor(U'ก', japanese);
    EXPECT_NE(latin, japanese);
    EXPECT_NE(japanese, thai);
    EXPECT_NE(latin, thai);
    for (auto [face, c] :
         {std::pair{latin, U'A'}, {japanese, U'猫'}, {japanese, U'。'}, {thai, U'ก'}}) {
      TTF_Font* font = fonts.font(face, 24, false, false);
      ASSERT_TRUE(font);
      EXPECT_TRUE(TTF_GlyphIsProvided32(font, c)) << static_cast<unsigned>(c);
    }
    // Spaces and digits stay in the font of the text around them; letters do not.
    EXPECT_EQ(fonts.faceFor(U' ', japanese), japanese);
    EXPECT_EQ(fonts.faceFor(U'7', thai), thai);
    EXPECT_EQ(fonts.faceFor(U'x', japanese), latin);
    // Asking twice for the same face, size and style gives the same open font, not a second one.
    EXPECT_EQ(fonts.font(latin, 24, true, false), fonts.font(latin, 24, true, false));
  }
  TTF_Quit();
}

// SDL_Event is a union, so a motion gets its position through its own member last, over what the
// button fields wrote.
SDL_Event mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.x = x;
  e.button.y = y;
  e.button.button = button;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
  }
  return e;
}

// SDL gives finger positions as fractions of the window from its upper left corner, not as pixels.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

TEST(Input, PointerPositionsCountFromTheLowerLeftAndPressesLastOneFrame) {
  plat::SdlInput in;
  in.beginFrame(100, 200);
  in.apply(mouse(SDL_MOUSEBUTTONDOWN, 10, 0), 1);
  // A reference, so the later beginFrame and apply calls show through it.
  const plat::InputSnapshot& s = in.snapshot();
  EXPECT_TRUE(s.pointerDown && s.pointerHeld && !s.pointerUp);
  // A position is the middle of its pixel: column 10 gives 10.5, and row 0 of 200 gives 200 - 0 -
  // 0.5 = 199.5.
  EXPECT_FLOAT_EQ(s.pointerPosition.x, 10.5f);
  EXPECT_FLOAT_EQ(s.pointerPosition.y, 199.5f);  // The top row is the highest.
  in.beginFrame(100, 200);
  EXPECT_TRUE(!s.pointerDown && s.pointerHeld);
  in.apply(mouse(SDL_MOUSEMOTION, 20, 150), 1);
  in.apply(mouse(SDL_MOUSEBUTTONUP, 20, 150), 1);
  EXPECT_TRUE(s.pointerUp && !s.pointerHeld);
  EXPECT_FLOAT_EQ(s.pointerPosition.y, 49.5f);
  in.beginFrame(100, 200);
  in.apply(mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT), 1);
  EXPECT_TRUE(s.rightDown && s.rightHeld && !s.pointerDown);
  // A window drawn at twice its size in pixels doubles the positions.
  in.apply(mouse(SDL_MOUSEMOTION, 10, 10), 2);
  // The half pixel is scaled too: (10 + 0.5) * 2 = 21, where 10 * 2 + 0.5 would give 20.5.
  EXPECT_FLOAT_EQ(s.pointerPosition.x, 21.0f);
}

TEST(Input, TouchesGoThroughTheirPhases) {
  plat::SdlInput in;
  const plat::InputSnapshot& s = in.snapshot();
  in.beginFrame(100, 200);
  in.apply(finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f), 1);
  in.apply(finger(SDL_FINGERDOWN, 78, 0.1f, 0.1f), 1);
  ASSERT_EQ(s.touches.size(), 2u);
  EXPECT_EQ(s.touches[0].phase, TouchPhase::Began);
  // SDL's own ids, 77 and 78, are replaced by small numbers counted from 0.
  EXPECT_EQ(s.touches[0].fingerId, 0);
  EXPECT_EQ(s.touches[1].fingerId, 1);
  // A quarter down from the top of 200 px is 200 - 50 = 150 from the bottom.
  EXPECT_FLOAT_EQ(s.touches[0].position.y, 150.0f);
  in.beginFrame(100, 200);
  in.apply(finger(SDL_FINGERMOTION, 77, 0.6f, 0.25f), 1);
  EXPECT_EQ(s.touches[0].phase, TouchPhase::Moved);
  EXPECT_FLOAT_EQ(s.touches[0].deltaPosition.x, 10.0f);
  // A finger without an event in this frame is still listed, as resting.
  EXPECT_EQ(s.touches[1].phase, TouchPhase::Stationary);
  in.beginFrame(100, 200);
  in.apply(finger(SDL_FINGERUP, 77, 0.6f, 0.25f), 1);
  // An ended touch stays in the list for the rest of its frame, so its end can be seen; the next
  // beginFrame drops it.
  EXPECT_EQ(s.touches[0].phase, TouchPhase::Ended);
  in.beginFrame(100, 200);
  ASSERT_EQ(s.touches.size(), 1u);
  in.apply(finger(SDL_FINGERDOWN, 79, 0.2f, 0.2f), 1);
  EXPECT_EQ(s.touches.back().fingerId, 0) << "a freed id is used again";
}

TEST(Input, TapKeysAndTheBackKeyLastOneFrameAndIgnoreRepeats) {
  plat::SdlInput in;
  const plat::InputSnapshot& s = in.snapshot();
  // Key, repeat, then whether it taps and whether it goes back.
  const std::tuple<SDL_Keycode, bool, bool, bool> cases[] = {
      {SDLK_SPACE, false, true, false},    {SDLK_RETURN, false, true, false},
      {SDLK_KP_ENTER, false, true, false}, {SDLK_PAGEDOWN, false, true, false},
      {SDLK_ESCAPE, false, false, true},   {SDLK_AC_BACK, false, false, true},
      {SDLK_SPACE, true, false, false},    {SDLK_ESCAPE, true, false, false},
      {SDLK_a, false, false, false},       {SDLK_PAGEUP, false, false, false},
  };
  for (const auto& [key, repeat, tap, back] : cases) {
    // No key is released between the rows, so a flag left over from the row before would show:
    // Escape expects no tap right after Page Down gave one.
    in.beginFrame(100, 200);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    in.apply(e, 1);
    EXPECT_EQ(s.tapKeyDown, tap) << SDL_GetKeyName(key) << " repeat " << repeat;
    EXPECT_EQ(s.backKeyDown, back) << SDL_GetKeyName(key) << " repeat " << repeat;
    EXPECT_FALSE(s.pointerDown) << "a key is no pointer press";
  }
  in.beginFrame(100, 200);
  EXPECT_FALSE(s.tapKeyDown || s.backKeyDown);
}

// The zeroed event has repeat at 0, so a key down made here counts as a first press.
SDL_Event keyEvent(Uint32 type, SDL_Keycode key) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  return e;
}

TEST(Input, TheGamesOtherKeysActOnTheirPressAndCtrlWhileHeld) {
  plat::SdlInput in;
  const plat::InputSnapshot& s = in.snapshot();
  using Flag = bool plat::InputSnapshot::*;
  // Pointers to members let one loop read a different flag for each key.
  const std::pair<SDL_Keycode, Flag> cases[] = {
      {SDLK_TAB, &plat::InputSnapshot::skipToggleKeyDown},
      {SDLK_h, &plat::InputSnapshot::hideKeyDown},
      {SDLK_a, &plat::InputSnapshot::autoKeyDown},
      {SDLK_PAGEUP, &plat::InputSnapshot::backlogKeyDown},
      {SDLK_UP, &plat::InputSnapshot::lineUpKeyDown},
      {SDLK_DOWN, &plat::InputSnapshot::lineDownKeyDown},
  };
  for (const auto& [key, flag] : cases) {
    in.beginFrame(100, 200);
    in.apply(keyEvent(SDL_KEYDOWN, key), 1);
    EXPECT_TRUE(s.*flag) << SDL_GetKeyName(key);
    EXPECT_FALSE(s.tapKeyDown || s.backKeyDown || s.skipKeyHeld) << SDL_GetKeyName(key);
    in.beginFrame(100, 200);
    EXPECT_FALSE(s.*flag) << SDL_GetKeyName(key) << " lasts one frame";
    in.apply(keyEvent(SDL_KEYUP, key), 1);
  }
  for (SDL_Keycode ctrl : {SDLK_LCTRL, SDLK_RCTRL}) {
    in.beginFrame(100, 200);
    in.apply(keyEvent(SDL_KEYDOWN, ctrl), 1);
    // A new frame without any event: this flag has to outlive beginFrame, unlike those in the
    // table.
    in.beginFrame(100, 200);
    EXPECT_TRUE(s.skipKeyHeld) << SDL_GetKeyName(ctrl) << " counts while held";
    in.apply(keyEvent(SDL_KEYUP, ctrl), 1);
    EXPECT_FALSE(s.skipKeyHeld) << SDL_GetKeyName(ctrl);
  }
  in.beginFrame(100, 200);
  SDL_Event middle{};
  middle.type = SDL_MOUSEBUTTONDOWN;
  middle.button.button = SDL_BUTTON_MIDDLE;
  in.apply(middle, 1);
  EXPECT_TRUE(s.middleDown && !s.pointerDown && !s.rightDown);
  in.beginFrame(100, 200);
  EXPECT_FALSE(s.middleDown);
}

TEST(Input, WheelNotchesAddUpInAFrameAndUpStaysUpOnAFlippedWheel) {
  plat::SdlInput in;
  const plat::InputSnapshot& s = in.snapshot();
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 1;
  in.beginFrame(100, 200);
  in.apply(wheel, 1);
  in.apply(wheel, 1);
  EXPECT_EQ(s.wheel, 2);
  EXPECT_FALSE(s.pointerDown) << "the wheel is no press";
  // A flipped wheel reports its values with the sign turned round, so y = 1 now means down and
  // counts as -1.
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  in.beginFrame(100, 200);
  in.apply(wheel, 1);
  EXPECT_EQ(s.wheel, -1);
  in.beginFrame(100, 200);
  EXPECT_EQ(s.wheel, 0) << "notches last one frame";
}

TEST(Input, MinimisedOrHiddenWindowLosesTheFocus) {
  plat::SdlInput in;
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  // Each row builds on the state the rows before it left. Gaining the keyboard focus while
  // minimised does not count, and losing it while the window is visible changes nothing: the
  // result follows visibility.
  for (auto [event, focused] : {std::pair{SDL_WINDOWEVENT_MINIMIZED, false},
                                {SDL_WINDOWEVENT_FOCUS_GAINED, false},
                                {SDL_WINDOWEVENT_RESTORED, true},
                                {SDL_WINDOWEVENT_FOCUS_LOST, true},
                                {SDL_WINDOWEVENT_HIDDEN, false},
                                {SDL_WINDOWEVENT_SHOWN, true}}) {
    e.window.event = static_cast<Uint8>(event);
    in.apply(e, 1);
    EXPECT_EQ(in.focused(), focused) << event;
  }
  e.type = SDL_QUIT;
  in.apply(e, 1);
  EXPECT_TRUE(in.quitRequested());
}

}  // namespace
