#pragma once
// The process-wide log with three levels.
//
// Errors always reach stderr and every observer (the transcript). Warnings and diagnostic lines
// reach stderr when the threshold lets them through (`--log`). The diagnostic log can be switched
// off for the whole process (the game does so when it creates its system data); `--log debug`
// forces it back on. Main thread only.

#include <functional>
#include <string_view>

namespace plat {

enum class LogLevel { Error, Warning, Diagnostic };

void logError(std::string_view message);
void logWarning(std::string_view message);
void logDiagnostic(std::string_view message);
/// A message about a place in a file, as editors and compilers write them: "NAME:LINE: error:
/// message" (LINE from 1). Stderr and observers get that one line, with no prefix of its own.
void logAt(LogLevel level, std::string_view file, int line, std::string_view message);

/// Which levels reach stderr: Error (the default) prints errors only, Diagnostic prints all.
void setLogThreshold(LogLevel threshold);
LogLevel logThreshold();
/// Switches the diagnostic log on or off process-wide (ignored while it is forced on).
void setDiagnosticLogEnabled(bool enabled);
/// Forces the diagnostic log on whatever `setDiagnosticLogEnabled` says (`--log debug`).
void forceDiagnosticLog(bool forced);
bool diagnosticLogEnabled();

/// Receives every line that passes its level's switch (errors always); one observer at a time.
using LogObserver = std::function<void(LogLevel, std::string_view)>;
void setLogObserver(LogObserver observer);

/// Counts the errors logged since the process started (tests and `--until-idle` runs read it).
int loggedErrorCount();

}  // namespace plat
