/*
 * Keeps one input snapshot across frames and folds events into it. The code expects beginFrame
 * first, since it stores the screen size that positions are computed from and clears the previous
 * frame's changes, then apply for each event. Held buttons and unfinished touches carry over from
 * frame to frame, while wheel steps and finger movement add up within one.
 */
#include "platform/sdl/SdlInput.h"

#include <algorithm>

#include "platform/Keys.h"

namespace plat {

// The half moves to the middle of a window pixel before scaling. With a screen height of 600 and
// scale 1, y = 0 becomes 599.5 and y = 599 becomes 0.5.
Vec2 SdlInput::toScreen(float x, float y, float pixelScale) const {
  // Pixel centres, counted from the lower left.
  return {(x + 0.5f) * pixelScale,
          static_cast<float>(input_.screenHeight) - (y + 0.5f) * pixelScale};
}

void SdlInput::beginFrame(int screenWidth, int screenHeight) {
  InputSnapshot& input = input_;
  input.screenWidth = screenWidth;
  input.screenHeight = screenHeight;
  input.clearEdges();
  // An ended touch stays for the frame it ended in and goes here. This must come before the loop
  // below, which would turn it back into a stationary one.
  std::erase_if(input.touches, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : input.touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
}

void SdlInput::apply(const SDL_Event& e, float pixelScale) {
  InputSnapshot& input = input_;
  switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: focused_ = false; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
          focused_ = true;
          redraw_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: redraw_ = true; break;
        default: break;
      }
      break;
    case SDL_MOUSEMOTION:
      input.pointerPosition =
          toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), pixelScale);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      input.pointerPosition =
          toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y), pixelScale);
      if (e.button.button == SDL_BUTTON_LEFT) {
        (down ? input.pointerDown : input.pointerUp) = true;
        // A click that starts and finishes within one frame leaves both pointerDown and pointerUp
        // set with pointerHeld false, so the press is not lost.
        input.pointerHeld = down;
      } else if (e.button.button == SDL_BUTTON_RIGHT) {
        (down ? input.rightDown : input.rightUp) = true;
        input.rightHeld = down;
      } else if (e.button.button == SDL_BUTTON_MIDDLE && down) {
        input.middleDown = true;
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // A held key repeats; only the first press counts, as one tap is one press of a finger.
      if (e.key.repeat) break;
      foldKey(input, SDL_GetKeyName(e.key.keysym.sym),
              e.type == SDL_KEYDOWN ? KeyChange::Press : KeyChange::Release);
      break;
    case SDL_MOUSEWHEEL: {
      // Some systems turn the wheel's sense around ("natural" scrolling); up stays up here.
      const int notches = e.wheel.y;
      input.wheel += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches;
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger positions are fractions of the window.
      float width = static_cast<float>(input.screenWidth),
            height = static_cast<float>(input.screenHeight);
      // Fractions count from the top, so y = 0.25 on a height of 800 gives 600. No pixelScale is
      // needed, as the stored size is already in pixels.
      Vec2 at{e.tfinger.x * width, height - e.tfinger.y * height};
      auto found = fingers_.find(e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN) {
        // Takes the lowest number no finger on the glass holds: with 0 and 2 in use, the next
        // finger gets 1.
        int id = 0;
        while (
            std::any_of(fingers_.begin(), fingers_.end(), [&](auto& f) { return f.second == id; }))
          ++id;
        fingers_[e.tfinger.fingerId] = id;
        input.touches.push_back({id, TouchPhase::Began, at, {}});
        break;
      }
      if (found == fingers_.end()) break;
      auto touch = std::find_if(input.touches.begin(), input.touches.end(),
                                [&](const Touch& t) { return t.fingerId == found->second; });
      if (touch == input.touches.end()) break;
      // Adds to the delta before the position is overwritten, so several moves in a frame sum up:
      // x from 10 to 14 to 20 gives 4 + 6 = 10.
      touch->deltaPosition = {touch->deltaPosition.x + at.x - touch->position.x,
                              touch->deltaPosition.y + at.y - touch->position.y};
      touch->position = at;
      if (e.type == SDL_FINGERUP) {
        touch->phase = TouchPhase::Ended;
        // Frees the number for the next finger; the touch itself remains in the snapshot as ended.
        fingers_.erase(found);
      } else if (touch->phase != TouchPhase::Began) {
        // A finger that lands and moves in the same frame stays Began, so its start is still seen.
        touch->phase = TouchPhase::Moved;
      }
      break;
    }
    default: break;
  }
}

}  // namespace plat
