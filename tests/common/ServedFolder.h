#pragma once
// `kamishibai-tool serve` on a folder as a process of its own, on 127.0.0.1 and a free port; it is
// ended by its pid when the object goes, and stops by itself after a minute in any case.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

class Served {
 public:
  explicit Served(const std::filesystem::path& dir, const std::string& rate = "0") {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      const std::string tool = KS_BIN_DIR "/kamishibai-tool";
      execl(tool.c_str(), tool.c_str(), "serve", dir.c_str(), "--port", "0", "--rate", rate.c_str(),
            "--stop-after", "60", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') url += c;
    close(fds[0]);
  }
  ~Served() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  /// The base URL the server printed ("http://127.0.0.1:PORT/"), empty when it did not start.
  std::string url;
  int port() const { return url.size() > 17 ? std::stoi(url.substr(17)) : 0; }

 private:
  pid_t pid_ = -1;
};
