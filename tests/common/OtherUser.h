#pragma once
// Runs a program as a user who cannot read what a test made unreadable, and collects what it
// printed. Root reads every file whatever its mode, so under root the program runs as "nobody"
// through setpriv (util-linux).
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

/// The command prefix: "" when the tests do not run as root; nothing when they do and there is
/// no setpriv to leave root with.
inline std::optional<std::string> AsOtherUser() {
  if (::geteuid() != 0) return "";
  if (std::system("command -v setpriv >/dev/null 2>&1") != 0) return std::nullopt;
  return "setpriv --reuid=65534 --regid=65534 --clear-groups ";
}

struct CommandRun {
  int status = -1;     ///< The exit status; -1 when the program died of a signal (an abort).
  std::string output;  ///< Standard output and standard error, together.
};

inline CommandRun RunCommand(const std::string& command) {
  CommandRun run;
  std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}
