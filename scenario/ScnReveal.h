#pragma once
// The one walk over a dialogue text as the window reveals it: the chunks it shows (a label's
// text in place of its key, "#" as a line feed, a broken byte as U+FFFD), the pause after each
// punctuation mark but the last character, and the bracket tokens where they stand. Play queues
// what the walk meets; the fast skip and the backlog take the text it shows. Pure; any thread.

#include <map>
#include <string>

#include "scenario/ScnLine.h"

class GString;

namespace scn {

/// What the walk meets, in the order of the text.
class RevealSteps {
 public:
  virtual ~RevealSteps() = default;
  /// A bracket token; false stops the walk.
  virtual bool Token(const Token& token) = 0;
  /// One chunk of shown text: one character.
  virtual void Chunk(std::string chunk) = 0;
  /// The pause after a punctuation mark, in ticks as the table gives it.
  virtual void Pause(int ticks) = 0;
};

/// Walks the text of `d` up to its malformed part, if any; false when a token stopped it.
bool WalkReveal(const Dialogue& d, const GString& table, const std::map<char32_t, int>& pauses,
                RevealSteps& steps);

/// The text the window shows once `d` is fully revealed (up to its malformed part).
std::string ShownText(const Dialogue& d, const GString& table);

}  // namespace scn
