#pragma once
// Runs the player binary headless on the built-in test story and reads its transcript.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/TempFolder.h"
#include "tests/platform/TestWorld.h"

namespace playtest {

using kstest::ReadFile;
using kstest::TempFolder;

inline std::string StoryFile(int fileNumber) {
  return std::string(KS_TEST_DATA_DIR) + "/story/scn" + std::to_string(fileNumber) + ".txt";
}

/// The test story built from its story folder (scenarios, label table, menu), as a resource
/// folder to mount over the built-in one.
inline const std::filesystem::path& PackedStory() {
  static TempFolder folder;
  static const bool built = [] {
    const std::string command = std::string(KS_BIN_DIR) + "/kamishibai-tool build " +
                                KS_TEST_DATA_DIR + "/story -o " + folder.path.string();
    return std::system(command.c_str()) == 0;
  }();
  if (!built) throw std::runtime_error("kamishibai-tool build failed on the test story");
  return folder.path;
}

struct Playback {
  int status = -1;
  std::vector<nlohmann::json> events;  ///< The transcript, one object per line.
  std::string errors;                  ///< What the player wrote to stderr.
};

/// Plays until idle (with a frame cap, so a hang still ends), with a fixed frame time unless
/// `onTheClock`. Resources that `args` mount win over the test story, which wins over the
/// built-in ones.
/// `environment` ("NAME=value ...") is set for the player alone.
inline Playback Play(const std::string& args, const std::filesystem::path& dataDir,
                     bool onTheClock = false, const std::string& environment = "") {
  TempFolder scratch;
  const std::filesystem::path errors = scratch.path / "stderr.txt";
  const std::string command =
      (environment.empty() ? "" : "env " + environment + " ") + std::string(KS_BIN_DIR) +
      "/kamishibai --headless " + (onTheClock ? "" : "--dt 0.0167 ") +
      "--until-idle --frames 100000 --transcript - --data-dir " + dataDir.string() + " " + args +
      " --resources " + PackedStory().string() + " 2>" + errors.string();
  Playback run;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    run.events.push_back(nlohmann::json::parse(line, nullptr, false));
  run.errors = ReadFile(errors);
  return run;
}

/// The events of one kind, in order.
inline std::vector<nlohmann::json> Events(const Playback& run, const std::string& ev) {
  std::vector<nlohmann::json> found;
  for (const auto& e : run.events)
    if (e.is_object() && e.value("ev", "") == ev) found.push_back(e);
  return found;
}

/// The run's last event before the stops its end reports for the sounds still playing.
inline nlohmann::json LastBeforeTheEnd(const Playback& run) {
  auto it = run.events.rbegin();
  while (it != run.events.rend() && (*it)["ev"] == "sound" && (*it)["on"] == false &&
         (*it)["t"] == run.events.back()["t"])
    ++it;
  return it == run.events.rend() ? nlohmann::json() : *it;
}

}  // namespace playtest
