#pragma once
// Collects the log lines of a test while it runs.

#include <string>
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

  int count(plat::LogLevel level) const {
    int n = 0;
    for (const Line& l : lines) n += l.level == level;
    return n;
  }
  /// The error lines, in order.
  std::vector<std::string> errors() const {
    std::vector<std::string> texts;
    for (const Line& l : lines)
      if (l.level == plat::LogLevel::Error) texts.push_back(l.text);
    return texts;
  }
};
