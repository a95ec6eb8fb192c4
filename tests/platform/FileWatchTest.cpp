// The file watch: the kernel's word on a change wakes the caller; without it, polling.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "TestWorld.h"
#include "platform/FileWatch.h"

namespace {

using Clock = std::chrono::steady_clock;

/// Waits (up to five seconds) until the watch says the tree changed.
bool ChangeSeen(plat::FileWatch& watch) {
  // A steady clock keeps the limit right when the system time is changed. A true answer from
  // changed() uses up the change, so callers can't ask again for the same one.
  for (const auto until = Clock::now() + std::chrono::seconds(5); Clock::now() < until;) {
    if (watch.changed()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST(FileWatch, AWriteRenameOrRemovalAnywhereInTheTreeWakesTheCallerOnce) {
  kstest::TempFolder folder;
  folder.put("scn1.txt", "1\n");
  folder.put("lumoxImg/bg/room.svg", "<svg/>");
  std::atomic<int> wakes{0};
  plat::FileWatch watch(folder.path, [&] { ++wakes; });
  // Under polling, changed() turns true with time alone, and the cases below would pass without
  // noticing anything.
  ASSERT_FALSE(watch.polling());
  EXPECT_FALSE(watch.changed());

  // Saves as some editors do: old file aside, new one written, old one removed. Several events
  // must count as one change.
  const auto rename = [&] {
    std::filesystem::rename(folder.path / "scn1.txt", folder.path / "scn1.txt~");
    folder.put("scn1.txt", "3\n");
    std::filesystem::remove(folder.path / "scn1.txt~");
  };
  // The order matters: later cases rewrite and then remove the file that the new-folder case
  // creates.
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"a write", [&] { folder.put("scn1.txt", "2\n"); }},
      {"a save through a rename", rename},
      {"a file in a folder below", [&] { folder.put("lumoxImg/bg/room.svg", "<svg></svg>"); }},
      {"a new folder and a file in it", [&] { folder.put("lumoxImg/new/a.svg", "<svg/>"); }},
      {"a file in the new folder", [&] { folder.put("lumoxImg/new/a.svg", "<svg></svg>"); }},
      {"a removal", [&] { std::filesystem::remove(folder.path / "lumoxImg/new/a.svg"); }},
  };
  for (const auto& c : cases) {
    const int before = wakes;
    c.change();
    EXPECT_TRUE(ChangeSeen(watch)) << c.what;
    // More than before, not exactly one more: a burst may wake the caller several times.
    EXPECT_GT(wakes, before) << c.what;
    // A burst is one change, told once.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(watch.changed()) << c.what;
  }
}

TEST(FileWatch, AFolderTheKernelCannotWatchIsPolledTwiceASecond) {
  kstest::TempFolder folder;
  plat::FileWatch watch(folder.path / "gone", [] {});
  EXPECT_TRUE(watch.polling());
  EXPECT_FALSE(watch.changed());
  // Just over the half second between polls. Nothing has changed on disk; the poll reports a
  // possible change, then stays quiet until the next is due.
  std::this_thread::sleep_for(std::chrono::milliseconds(550));
  EXPECT_TRUE(watch.changed());
  EXPECT_FALSE(watch.changed());
}

}  // namespace
