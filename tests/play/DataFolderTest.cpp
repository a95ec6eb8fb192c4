// The data folder as players share it: one player at a time, no stray files, a damaged store.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "Player.h"

namespace {

namespace fs = std::filesystem;
using playtest::TempFolder;

// Sorted, because directory iteration gives the entries in no fixed order and the tests compare by
// position.
std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Starts a player that runs for a minute or two by itself and returns once it has loaded its
// first scene, that is, once it holds the data folder.
pid_t StartLongPlayer(const fs::path& dataDir, const fs::path& transcript) {
  // All strings are built before the fork, so the child only has to redirect stderr and call exec.
  const std::string bin = std::string(KS_BIN_DIR) + "/kamishibai";
  const std::string resources = playtest::PackedStory().string();
  const std::string data = dataDir.string(), out = transcript.string();
  const pid_t pid = fork();
  if (pid == 0) {
    freopen("/dev/null", "w", stderr);
    execl(bin.c_str(), bin.c_str(), "--headless", "--dt", "0.0167", "--frames", "1000000",
          "--resources", resources.c_str(), "--data-dir", data.c_str(), "--transcript", out.c_str(),
          static_cast<char*>(nullptr));
    // Reached only when exec fails. _exit() ends the child without running the exit handlers or
    // flushing the buffers it copied from the test process.
    _exit(127);
  }
  // Waits up to 400 × 25 ms, about 10 seconds, for the first scene event. The pid is returned even
  // when the time runs out, so the caller has to check the transcript itself.
  for (int i = 0; i < 400 && playtest::ReadFile(transcript).find("\"scene\"") == std::string::npos;
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  return pid;
}

TEST(DataFolder, ASecondPlayerOnTheSameFolderIsRefused) {
  TempFolder data, scratch;
  const pid_t first = StartLongPlayer(data.path, scratch.path / "first.jsonl");
  ASSERT_GT(first, 0);
  ASSERT_NE(playtest::ReadFile(scratch.path / "first.jsonl").find("\"scene\""), std::string::npos);
  const auto second = playtest::Play("", data.path);
  kill(first, SIGKILL);
  // A process that had already ended by itself would report a normal exit here, even though it was
  // sent SIGKILL. WIFSIGNALED therefore proves that the first player was still running, and held
  // the folder, while the second one tried.
  int status = 0;
  waitpid(first, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the first player ended before the second started";
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.errors,
            "kamishibai: cannot open the data store: another player is already using the data "
            "folder " +
                data.path.string() + "\n");
  EXPECT_TRUE(second.events.empty());
}

TEST(DataFolder, APlayerLeavesOnlyItsStoreFile) {
  TempFolder data;
  const auto run = playtest::Play("", data.path);
  EXPECT_EQ(run.status, 0) << run.errors;
  // Any lock file or database side file must be gone once the player has exited.
  EXPECT_EQ(FileNames(data.path), std::vector<std::string>{"kamishibai.db"});
}

TEST(DataFolder, ADamagedStoreIsMovedAsideAndThePlayerStartsWithDefaults) {
  TempFolder data;
  // 5000 equal bytes contain no valid database header, so the store cannot be opened. The "-shm"
  // file beside it checks that side files are moved along with the store.
  const std::string garbage(5000, '\x07');
  std::ofstream(data.path / "kamishibai.db", std::ios::binary) << garbage;
  std::ofstream(data.path / "kamishibai.db-shm", std::ios::binary) << "shm";
  const auto run = playtest::Play("--scene Game --exec-scn -1", data.path);
  EXPECT_EQ(run.status, 0) << run.errors;
  const auto names = FileNames(data.path);
  // The sorted order is fixed by prefixes: the new store, then the old one with its "damaged-"
  // suffix, then that same name with "-shm" added. The rest of the suffix is not known beforehand,
  // so later checks take it from names[1].
  ASSERT_EQ(names.size(), 3u) << testing::PrintToString(names);
  EXPECT_EQ(names[0], "kamishibai.db");
  EXPECT_TRUE(names[1].starts_with("kamishibai.db.damaged-")) << names[1];
  EXPECT_EQ(names[2], names[1] + "-shm");
  EXPECT_EQ(playtest::ReadFile(data.path / names[1]), garbage);
  EXPECT_EQ(run.errors, "error: key-value store: " + (data.path / "kamishibai.db").string() +
                            ": file is not a database; moved it aside to " +
                            (data.path / names[1]).string() + " and started with defaults\n");
  // The game plays from the start, as on a first run.
  const auto lines = playtest::Events(run, "line");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["text"], "おはよう！今日はいい天気〜。");
}

}  // namespace
