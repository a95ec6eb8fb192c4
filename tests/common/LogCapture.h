#pragma once
// Collects every log line of a test while it lives (one capture at a time: the log has one
// observer).

#include <string>
#include <string_view>
#include <vector>

#include "platform/Log.h"

struct LogCapture {
  struct Line {
    plat::LogLevel level;
    std::string text;
  };
  std::vector<Line> lines;

  LogCapture() {
    plat::setLogObserver([this](plat::LogLevel level, std::string_view text) {
      lines.push_back({level, std::string(text)});
    });
  }
  ~LogCapture() { plat::setLogObserver({}); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  /// The lines of `level` that contain `part` (every line of the level by default).
  int count(plat::LogLevel level, std::string_view part = {}) const {
    int n = 0;
    for (const Line& l : lines) n += l.level == level && l.text.find(part) != std::string::npos;
    return n;
  }
  int errorsContaining(std::string_view part) const { return count(plat::LogLevel::Error, part); }
  /// The error lines, in order.
  std::vector<std::string> errors() const {
    std::vector<std::string> texts;
    for (const Line& l : lines)
      if (l.level == plat::LogLevel::Error) texts.push_back(l.text);
    return texts;
  }
  /// Every line, each ended by a line break.
  std::string text() const {
    std::string all;
    for (const Line& l : lines) all += l.text + "\n";
    return all;
  }
};
