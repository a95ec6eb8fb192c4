/*
 * Funnels every message through `emit`, which makes it printable, counts errors, writes to stderr
 * and calls the observer. The switches, the counter and the observer are plain globals without a
 * lock, so calls must not overlap between threads. A setter affects only messages logged after it.
 */
#include "platform/Log.h"

#include <cstdio>
#include <string>

#include "platform/Utf8.h"

namespace plat {
namespace {

LogLevel g_threshold = LogLevel::Error;
bool g_diagnosticEnabled = true;
bool g_diagnosticForced = false;
int g_errorCount = 0;
LogObserver g_observer;

const char* prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Error: return "error: ";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Diagnostic: return "debug: ";
  }
  return "";
}

// `located` messages already name their place and level. Every message becomes one printable
// line, whatever bytes of a file it quotes.
void emit(LogLevel level, std::string_view raw, bool located = false) {
  // Returns before any formatting, so neither stderr nor the observer gets the line.
  if (level == LogLevel::Diagnostic && !diagnosticLogEnabled()) return;
  const std::string message = printable(raw);
  if (level == LogLevel::Error) ++g_errorCount;
  // Levels rise from Error (0) to Diagnostic (2): a threshold of Warning (1) passes 0 and 1 but
  // stops 2.
  if (level <= g_threshold || level == LogLevel::Error) {
    std::fprintf(stderr, "%s%.*s\n", located ? "" : prefix(level), static_cast<int>(message.size()),
                 message.data());
  }
  // Runs even when the threshold kept the line off stderr; the level goes separately because
  // `message` lacks the prefix added above.
  if (g_observer) g_observer(level, message);
}

}  // namespace

void logAt(LogLevel level, std::string_view file, int line, std::string_view message) {
  std::string text(file);
  // Builds, say, "a.json:3: error: "; `located` then keeps `emit` from adding a second prefix.
  text += ":" + std::to_string(line) + ": " + prefix(level);
  text += message;
  emit(level, text, /*located=*/true);
}

void logError(std::string_view message) { emit(LogLevel::Error, message); }
void logWarning(std::string_view message) { emit(LogLevel::Warning, message); }
void logDiagnostic(std::string_view message) { emit(LogLevel::Diagnostic, message); }

void setLogThreshold(LogLevel threshold) { g_threshold = threshold; }
LogLevel logThreshold() { return g_threshold; }
void setDiagnosticLogEnabled(bool enabled) { g_diagnosticEnabled = enabled; }
void forceDiagnosticLog(bool forced) { g_diagnosticForced = forced; }
bool diagnosticLogEnabled() { return g_diagnosticForced || g_diagnosticEnabled; }
void setLogObserver(LogObserver observer) { g_observer = std::move(observer); }
int loggedErrorCount() { return g_errorCount; }

}  // namespace plat
