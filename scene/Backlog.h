#pragma once
// Backlog: the last lines the game scene showed, oldest first, for the backlog page.
//
// A line is recorded when it is fully shown (the next-line button appears) or passed by the
// fast skip, as its window showed it: the speaker in the name box ("" when the box was hidden)
// and the text as revealed. A line that continues the one before it in the window replaces
// that one, so the window's text is recorded once, whole. A choice taken is recorded with its
// label, marked as a choice. At most `Capacity` lines are kept: the oldest go first. The game
// scene owns one; it starts empty with the scene (a part started or a slot loaded) and again
// when a file switch starts a part within the scene. Main thread only.

#include <cstddef>
#include <deque>
#include <string>

struct BacklogLine {
  std::string speaker;
  std::string text;
  bool choice = false;  ///< A choice taken: `text` is its label.

  bool operator==(const BacklogLine&) const = default;
};

class Backlog {
 public:
  static constexpr std::size_t Capacity = 200;

  /// A line fully shown: `text` is the whole window.
  void Shown(const std::string& speaker, const std::string& text);
  /// A line passed by the fast skip; a continued one adds its text below the last line's.
  void Passed(const std::string& speaker, const std::string& text, bool continues);
  /// A choice taken, by the label on its button.
  void Chosen(const std::string& label);
  /// The line shown last is to be revealed again (a live reload): it goes, and its new reveal is
  /// recorded in its place.
  void TakeBackShown();

  const std::deque<BacklogLine>& Lines() const { return lines_; }

 private:
  void Add(BacklogLine line);

  std::deque<BacklogLine> lines_;
};
