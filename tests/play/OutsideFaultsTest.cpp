// Faults that come from outside the player: the process killed at a random moment while it plays,
// saves or downloads, and a disk that fills up during a save or a download. Afterwards the store
// opens, every record in it parses, every bundle in place is whole, and the next run plays.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <set>
#include <thread>

#include "Player.h"
#include "content/BundleList.h"
#include "content/PersistAsset.h"
#include "persist/Records.h"
#include "persist/Save.h"
#include "persist/SvUnit.h"
#include "platform/KeyValueStore.h"
#include "tests/common/ServedFolder.h"

namespace playtest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kBundles = fs::path(KS_BIN_DIR) / ".." / "demo-bundles";

/// Every bundle file the content server offers, by its bytes.
const std::set<std::string>& ServedBundles() {
  static const std::set<std::string> bundles = [] {
    std::set<std::string> all;
    for (const auto& entry : fs::recursive_directory_iterator(kBundles))
      if (entry.path().extension() == ".lumoxweb") all.insert(ReadFile(entry.path()));
    return all;
  }();
  return bundles;
}

/// Ten saves, one into each slot, then the bot plays on.
fs::path SavingScript(const fs::path& folder) {
  const fs::path script = folder / "saves.jsonl";
  std::ofstream out(script);
  for (int slot = 0; slot < Save::UnitLength; ++slot)
    for (const json& step : {json{{"tap", "@BtnMenu"}}, json{{"tap", "セーブ"}},
                             json{{"tap", "@SaveBox[" + std::to_string(slot) + "]/Button"}},
                             json{{"tap", "@CloseBtn"}}})
      out << step.dump() << "\n";
  return script;
}

/// The player with `args`, its stderr into `errors`; returns its pid.
pid_t StartPlayer(const std::string& args, const fs::path& errors) {
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(60);  // never outlive a test that died
    const std::string command = std::string("exec ") + KS_BIN_DIR +
                                "/kamishibai --headless --dt 0.0167 --until-idle --frames 100000 " +
                                args + " >/dev/null 2>" + errors.string();
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

/// What a later start finds in the data folder: a store that opens, records that parse, and
/// bundles that are whole.
void ExpectWholeDataFolder(const fs::path& data, const std::string& round) {
  std::string error;
  auto store = plat::KeyValueStore::openInFolder(data, &error);
  ASSERT_TRUE(store) << round << ": " << error;
  const std::string system = store->get("KPW_System");
  EXPECT_TRUE(system.empty() || records::ParseSystemRecord(system)) << round << ": " << system;
  for (int n = 0; n < Save::UnitLength; ++n) {
    const std::string record = store->get(SvUnit::Key(n));
    // A record that parses replaces every field, the time of saving too (never -1 when stored).
    SvUnit unit;
    unit.DateTime = -1;
    unit.LoadString(record);
    EXPECT_TRUE(record.empty() || unit.DateTime != -1) << round << " slot " << n << ": " << record;
  }
  std::istringstream catalogue(store->get(PersistAsset::PrefName));
  for (std::string line; std::getline(catalogue, line);)
    EXPECT_EQ(ParseBundleLineOfAnyLanguage(line).kind, BundleLine::Entry) << round << ": " << line;
  const fs::path bundles = data / PersistAsset::BundleFolder;
  if (!fs::exists(bundles)) return;
  for (const auto& entry : fs::directory_iterator(bundles))
    EXPECT_TRUE(ServedBundles().contains(ReadFile(entry.path())))
        << round << ": " << entry.path() << " is not a whole bundle";
}

// Each round starts a player that plays part one, saves into every slot or downloads a language
// from a slow server, kills it at a random moment, checks the data folder and plays on from it.
TEST(OutsideFaults, KilledAtRandomMomentsTheDataFolderStaysWholeAndTheGameGoesOn) {
  TempFolder scratch;
  Served served(kBundles, "12000");  // a bundle takes one to two seconds
  ASSERT_FALSE(served.url.empty());
  const fs::path script = SavingScript(scratch.path);
  const std::string story = " --resources " + PackedStory().string();
  const std::vector<std::string> kinds = {
      "--scene Game --exec-scn -1 --autoplay" + story,
      "--scene Game --exec-scn -1 --autoplay --input " + script.string() + story,
      "--lang en --autoplay --server-url " + served.url,
      "--lang th --autoplay --server-url " + served.url,
  };
  std::mt19937 random(20261225);
  std::uniform_int_distribution<int> delayMs(50, 1800);
  TempFolder data;  // one folder for every round: each finds what the last one left
  for (int round = 0; round < 12; ++round) {
    const std::string name = "round " + std::to_string(round) + " (" + kinds[round % 4] + ")";
    const pid_t pid = StartPlayer("--data-dir " + data.path.string() + " " + kinds[round % 4],
                                  scratch.path / "errors.txt");
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ExpectWholeDataFolder(data.path, name);
    if (testing::Test::HasFailure()) return;
  }
  const Playback after = Play("--scene Game --exec-scn -1 --autoplay", data.path);
  EXPECT_EQ(after.status, 0) << after.errors;
  EXPECT_FALSE(Events(after, "line").empty());
}

/// A small tmpfs over `folder` in a mount namespace of this process's own, so that nothing
/// outside the test sees it; empty when the test may not mount one.
std::string MountSmallDisk(const fs::path& folder, const std::string& size) {
  if (unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("private mounts: ") + std::strerror(errno);
  if (mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0)
    return std::string("mount tmpfs: ") + std::strerror(errno);
  return "";
}

/// Fills the disk under `folder` up to its last few bytes.
void FillDisk(const fs::path& folder) {
  std::ofstream out(folder / "filler", std::ios::binary);
  const std::string block(4096, 'f');
  while (out.write(block.data(), block.size())) {
  }
}

/// Lines of `errors` that say something about the disk or the store: "database or disk is full"
/// from the store, "No space left on device" from a download (a warning).
std::vector<std::string> DiskComplaints(const std::string& errors) {
  std::vector<std::string> lines;
  std::istringstream in(errors);
  for (std::string line; std::getline(in, line);)
    if (line.find("full") != std::string::npos || line.find("space") != std::string::npos ||
        line.find("cannot write") != std::string::npos)
      lines.push_back(line);
  return lines;
}

/// Runs the player on the clock (so the disk can fill while it plays) until it idles or
/// `frames` pass; fills the disk once the transcript shows `scene`. Returns its exit status.
int PlayFillingTheDisk(const std::string& args, const fs::path& disk, const std::string& scene,
                       const fs::path& transcript, const fs::path& errors) {
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(60);
    const std::string command =
        std::string("exec ") + KS_BIN_DIR + "/kamishibai --headless --until-idle --transcript " +
        transcript.string() + " " + args + " >/dev/null 2>" + errors.string();
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string shown = "\"scene\",\"name\":\"" + scene + "\"";
  for (int i = 0; i < 400 && ReadFile(transcript).find(shown) == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  FillDisk(disk);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The disk fills while the game runs: the saves and the download fail with a log line that says
// so, the game plays on, and once there is room again what was stored is whole.
TEST(OutsideFaults, AFullDiskDuringASaveOrADownloadIsLoggedAndTheGameGoesOn) {
  TempFolder disk, scratch;
  if (const std::string why = MountSmallDisk(disk.path, "2m"); !why.empty())
    GTEST_SKIP() << "cannot mount a small tmpfs for a full disk (" << why
                 << "): run the tests as root or with CAP_SYS_ADMIN to include it";
  // Unmounted before the folder goes, which could not remove a mount point in use.
  struct Unmount {
    const fs::path& at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{disk.path};
  const fs::path data = disk.path / "data";
  const std::string story = " --resources " + PackedStory().string();
  const fs::path errors = scratch.path / "errors.txt";
  // A game in slot 0 and the read flags, stored while there was room.
  const fs::path script = SavingScript(scratch.path);
  ASSERT_EQ(Play("--scene Game --exec-scn -1 --frames 300 --input " + script.string(), data).status,
            0);

  const fs::path saving = scratch.path / "saving.jsonl";
  EXPECT_EQ(PlayFillingTheDisk("--scene Game --exec-scn -1 --autoplay --frames 600 --data-dir " +
                                   data.string() + " --input " + script.string() + story,
                               disk.path, "Game", saving, errors),
            0);
  const std::string saveErrors = ReadFile(errors);
  EXPECT_FALSE(DiskComplaints(saveErrors).empty()) << saveErrors;
  std::istringstream events(ReadFile(saving));
  int linesAfterTheSaves = 0, steps = 0;
  for (std::string line; std::getline(events, line);) {
    if (line.find("\"input\"") != std::string::npos) ++steps;
    else if (line.find("\"line\"") != std::string::npos && steps == 4 * Save::UnitLength)
      ++linesAfterTheSaves;
  }
  EXPECT_GT(linesAfterTheSaves, 0) << "the game did not go on after the saves";
  fs::remove(disk.path / "filler");
  ExpectWholeDataFolder(data, "after the saves");

  Served served(kBundles, "4000");  // the download takes some seconds
  ASSERT_FALSE(served.url.empty());
  const fs::path loading = scratch.path / "loading.jsonl";
  EXPECT_EQ(PlayFillingTheDisk("--lang en --autoplay --frames 400 --log warn --data-dir " +
                                   data.string() + " --server-url " + served.url,
                               disk.path, "Loading", loading, errors),
            0);
  const std::string downloadErrors = ReadFile(errors);
  EXPECT_FALSE(DiskComplaints(downloadErrors).empty()) << downloadErrors;
  fs::remove(disk.path / "filler");
  ExpectWholeDataFolder(data, "after the download");

  const Playback after = Play("--scene Game --exec-scn -1 --autoplay --frames 2000", data);
  EXPECT_EQ(after.status, 0) << after.errors;
  EXPECT_FALSE(Events(after, "line").empty());
}

}  // namespace
}  // namespace playtest
