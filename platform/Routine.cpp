#include "platform/Routine.h"

#include <algorithm>

namespace plat {

void Routines::start(SceneObject& owner, Routine routine) {
  routine.step(0);
  if (routine.done()) return;
  (advancing_ ? started_ : entries_).push_back({&owner, std::move(routine)});
}

void Routines::advance(float dt) {
  advancing_ = true;
  for (auto& e : entries_)
    if (!e.ended) e.routine.step(dt);
  advancing_ = false;
  std::erase_if(entries_, [](const Entry& e) { return e.ended || e.routine.done(); });
  for (auto& e : started_) entries_.push_back(std::move(e));
  started_.clear();
}

void Routines::endOwnedBy(const SceneObject& owner) {
  auto owned = [&](const Entry& e) { return e.owner == &owner; };
  if (advancing_) {
    // A routine may be on the stack right now: mark it, and the pass frees it when it is over.
    for (auto& e : entries_)
      if (owned(e)) e.ended = true;
  } else {
    std::erase_if(entries_, owned);
  }
  std::erase_if(started_, owned);
}

}  // namespace plat
