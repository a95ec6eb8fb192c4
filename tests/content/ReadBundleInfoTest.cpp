// Reading the server bundle list from a real server on 127.0.0.1.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "ContentWorld.h"
#include "DownloadFixture.h"
#include "LocalServer.h"

namespace {

using State = PersistAsset::State;
using namespace std::chrono_literals;

// Runs the list request of PersistAsset as a routine in a small world and checks what it leaves
// behind: the state, the merged entries and whether the callback ran. SetUp points the static
// paths at the local server and a temporary folder and stores a catalogue with one entry. A test
// then registers its handler, calls read(), which runs frames until the routine has ended, and
// looks at the registered instance. The paths are static and outlive a test, so TearDown puts the
// old ones back.
class ReadBundleInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = PersistAsset::WebAssetPath;
    savedData = PersistAsset::PersistentDataPath;
    PersistAsset::WebAssetPath = server.url("/kpw/");
    PersistAsset::PersistentDataPath = data.path;
    WriteFile(fs::path(data.path) / "bundles" / "scn", "in place");
    // Key, stamp and size: scn has stamp 5 and 100 bytes. The failing requests below expect
    // exactly this text back.
    w.store->set("KPW_BUNDLES", "scn\t5\t100");
  }
  void TearDown() override {
    PersistAsset::WebAssetPath = saved;
    PersistAsset::PersistentDataPath = savedData;
  }

  // Runs the list request on a scene object of its own until it ends one way or the other.
  void read() {
    PersistAsset& pa = PersistAsset::instance(w.world);
    plat::SceneObject& loading = w.world.createObject("Loading");
    w.world.routines().start(loading, pa.ReadBundleInfo([this] { ++callbacks; }));
    // Checked before a frame has run: starting the routine is enough to set the state.
    EXPECT_EQ(pa.state, State::LoadInfo);
    // Waits for the routine to end and not for a state, because a good list and one with a bad
    // number both leave the state at LoadInfo.
    ASSERT_TRUE(w.framesUntil([&] { return w.world.routines().running() == 0; }));
  }
  void serve(int status, std::string body) {
    // Captures by copy, since the handler runs on the server's thread after serve() has returned.
    server.server.Get("/kpw/mac/mac.txt", [=](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_content(body, "text/plain");
    });
  }

  TempFolder data;
  LocalServer server;
  ContentWorld w;
  std::string saved, savedData;
  int callbacks = 0;
};

TEST_F(ReadBundleInfoTest, AGoodListMergesAndCallsBack) {
  serve(200, "scn\t6\t300\r\nbg\t1\t50\r\n");
  read();
  PersistAsset& pa = *PersistAsset::registered();
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(pa.state, State::LoadInfo);
  // scn went from stamp 5 and 100 bytes to 6 and 300, bg was added behind it, and the carriage
  // returns of the reply are gone.
  EXPECT_EQ(pa.BundleInfoToString(), "scn\t6\t300\nbg\t1\t50");
  EXPECT_TRUE(pa.Bundles.find("scn")->NeedLoad);
  EXPECT_TRUE(pa.Bundles.find("bg")->NeedLoad);
}

TEST_F(ReadBundleInfoTest, AListWithABadNumberDoesNotCallBack) {
  serve(200, "scn\t6\t300\nbg\tone\t50\n");
  read();
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(PersistAsset::registered()->state, State::LoadInfo);
  // The lines are merged as they are read: scn already has its new stamp 6 when "one" in the
  // second line ends the reading. Only the missing callback tells the caller.
  EXPECT_EQ(PersistAsset::registered()->Bundles.find("scn")->TimeStamp, 6);
}

TEST_F(ReadBundleInfoTest, AnErrorStatusEndsInNetErrorWithoutCallback) {
  int status = 0;
  // One handler serves both codes and reads status by reference. httplib answers from the first
  // handler that matches, so a second one for 500 would not be reached.
  server.server.Get("/kpw/mac/mac.txt", [&](const httplib::Request&, httplib::Response& res) {
    res.status = status;
    res.set_content("bg\t9\t9\n", "text/plain");  // an error page that looks like a list
  });
  for (int code : {404, 500}) {
    SCOPED_TRACE(code);
    status = code;
    read();
    PersistAsset& pa = *PersistAsset::registered();
    EXPECT_EQ(pa.state, State::NetError);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(pa.BundleInfoToString(), "scn\t5\t100");
  }
}

TEST_F(ReadBundleInfoTest, AListThatSendsNothingFailsAfterItsStallTime) {
  const long saved = PersistAsset::ListStallSeconds;
  PersistAsset::ListStallSeconds = 1;
  // The server's thread may still be in the handler after the test body returns: the flag is
  // shared with it rather than a local of this frame.
  auto release = std::make_shared<std::atomic<bool>>(false);
  server.server.Get("/kpw/mac/mac.txt", [release](const httplib::Request&, httplib::Response& res) {
    // Holds the reply back for up to 5 s (500 times 10 ms), well past the stall time of 1 s. The
    // flag ends the wait early, so stopping the server does not have to sit it out.
    for (int i = 0; i < 500 && !*release; ++i) std::this_thread::sleep_for(10ms);
    res.set_content("bg\t9\t9\n", "text/plain");
  });
  read();
  *release = true;
  PersistAsset::ListStallSeconds = saved;
  EXPECT_EQ(PersistAsset::registered()->state, State::NetError);
  EXPECT_EQ(callbacks, 0);
}

TEST_F(ReadBundleInfoTest, ARefusedConnectionEndsInNetErrorWithoutCallback) {
  // Replaces the address from SetUp for this test; TearDown restores the one from before both.
  PersistAsset::WebAssetPath = RefusingUrl();
  read();
  EXPECT_EQ(PersistAsset::registered()->state, State::NetError);
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(PersistAsset::registered()->BundleInfoToString(), "scn\t5\t100");
}

}  // namespace
