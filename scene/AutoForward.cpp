/*
 * Sums frame time while a line waits and reports it due once the delay worked out from its text
 * has passed.
 */
#include "scene/AutoForward.h"

#include "platform/Utf8.h"

int AutoForward::DelayMs(int baseMs, std::string_view text) {
  int characters = 0;
  for (std::size_t i = 0; i < text.size();) {
    const plat::CodePoint cp = plat::utf8At(text, i);
    if (cp.value != U'\n') ++characters;
    i += cp.size;
  }
  // A base of 1000 with "ab\nc" gives 1000 + 60 * 3 = 1180.
  return baseMs + PerCharMs * characters;
}

void AutoForward::Set(bool on) {
  on_ = on;
  counting_ = false;
  elapsedMs_ = 0;
}

bool AutoForward::Update(float dt, bool waiting, std::string_view text, int baseMs) {
  if (!on_ || !waiting) {
    // One frame without waiting discards the time gathered so far.
    counting_ = false;
    elapsedMs_ = 0;
    return false;
  }
  counting_ = true;
  elapsedMs_ += static_cast<double>(dt) * 1000.0;
  if (elapsedMs_ < DelayMs(baseMs, text)) return false;
  counting_ = false;
  elapsedMs_ = 0;
  return true;
}
