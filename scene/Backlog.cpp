#include "scene/Backlog.h"

void Backlog::Shown(const std::string& speaker, const std::string& text) {
  // A continued line is revealed below the text before it: the window now holds both.
  if (!lines_.empty()) {
    BacklogLine& last = lines_.back();
    if (!last.choice && last.speaker == speaker && text.size() > last.text.size() &&
        text.starts_with(last.text + "\n")) {
      last.text = text;
      return;
    }
  }
  Add({speaker, text, false});
}

void Backlog::Passed(const std::string& speaker, const std::string& text, bool continues) {
  // A continuation keeps the name box of the line it continues.
  if (continues && !lines_.empty() && !lines_.back().choice) {
    lines_.back().text += "\n" + text;
    return;
  }
  Add({speaker, text, false});
}

void Backlog::Chosen(const std::string& label) { Add({"", label, true}); }

void Backlog::Add(BacklogLine line) {
  lines_.push_back(std::move(line));
  if (lines_.size() > Capacity) lines_.pop_front();
}

void Backlog::TakeBackShown() {
  if (!lines_.empty() && !lines_.back().choice) lines_.pop_back();
}
