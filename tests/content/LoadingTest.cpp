// The loading scene over real downloads from 127.0.0.1: every fault ends on the failure text
// with OK and everything in place as it was; the texts, the bar, the stall watch and the focus.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include "DownloadFixture.h"
#include "StoreLock.h"

namespace {

using State = PersistAsset::State;
using namespace std::chrono_literals;

// Frames run at this many times the wall clock, so the 15 s stall watch takes half a second.
constexpr float kTimeScale = 30;

/// The list lines of the rig's fresh bundles, under `suffix` and `stamp`.
std::string ListOf(Rig& r, const std::string& suffix, int stamp) {
  std::string list;
  for (const std::string key : {"a", "b"})
    list += key + suffix + "\t" + std::to_string(stamp) + "\t" +
            std::to_string(r.fresh[key].size()) + "\n";
  return list;
}

TEST(LoadingTest, EveryFaultEndsOnTheFailureTextWithEverythingInPlaceAndOkTriesAgain) {
  struct Case {
    const char* what;
    std::function<void(Rig&)> setup;
    bool ok = false;
    /// The fault lies in the list: the scene fails before it asks for a bundle.
    bool listFault = false;
    /// The bundles in place are the Japanese variants of a and b; the English ones have the
    /// same stamp.
    bool variants = false;
    bool onDisk = false;
  };
  // Shapes the reply for bundle b out of its good one.
  auto b = [](std::function<void(Reply&, const std::string&)> shape) {
    return [shape](Rig& r) {
      Reply reply{200, r.fresh["b"]};
      shape(reply, r.fresh["b"]);
      r.server.set("mac/b.lumoxweb", reply);
    };
  };
  // b's second half in steps of `step` bytes, `pause` of wall time apart.
  auto trickle = [&](std::size_t step, std::chrono::milliseconds pause) {
    return b([=](Reply& r, const std::string& body) {
      r.pauseFrom = body.size() / 2;
      r.step = step;
      r.pause = pause;
    });
  };
  auto list = [](std::function<Reply(Rig&)> reply) {
    return [reply](Rig& r) { r.server.set("mac/mac.txt", reply(r)); };
  };
  // The good list with a's line in place of its own.
  auto aLine = [&](std::string stamp, std::string size) {
    return list([=](Rig& r) {
      return Reply{200, "a\t" + stamp + "\t" + size + "\nb\t2\t" +
                            std::to_string(r.fresh["b"].size()) + "\n"};
    });
  };
  std::unique_ptr<StoreLock> lock;
  const Case cases[] = {
      {"good download", [](Rig&) {}, true},
      {"404", b([](Reply& r, auto&) {
         r = {404, "gone"};
       })},
      {"500", b([](Reply& r, auto&) {
         r = {500, "oops"};
       })},
      {"early close", b([](Reply& r, auto& body) { r.cutAfter = body.size() / 2; })},
      {"stall", trickle(1 << 20, 60s)},
      {"longer than listed, announced", b([](Reply& r, auto& body) { r.body = body + "xyz"; })},
      {"longer than listed, chunked", b([](Reply& r, auto& body) {
         r.body = body + "xyz";
         r.announce = false;
       })},
      {"shorter than listed, announced",
       b([](Reply& r, auto& body) { r.body = body.substr(0, body.size() - 10); })},
      // 0.1 % of the whole is a few bytes here: a step every 3 s of game time moves the
      // percentage on, one every 18 s does not (the first leaves room for a busy machine).
      {"trickle that moves within 15 s", trickle(8, 100ms), true},
      {"trickle slower than 15 s", trickle(8, 600ms)},
      {"302", b([](Reply& r, auto&) {
         r = {302, ""};
       })},
      {"203 with the bundle: only 200 is a bundle", b([](Reply& r, auto&) { r.status = 203; })},
      {"listed size but no archive",
       b([](Reply& r, auto& body) { r.body = std::string(body.size(), 'x'); })},
      {"read-only data folder",
       [](Rig& r) {
         if (!MakeReadOnly(r.data.path)) GTEST_SKIP() << "cannot make a folder read-only here";
       }},
      {"read-only bundles folder",
       [](Rig& r) {
         if (!MakeReadOnly(r.bundles().string()))
           GTEST_SKIP() << "cannot make a folder read-only here";
       }},
      // A language change against a list that does not bring the language.
      {"empty list", list([](Rig&) {
         return Reply{200, ""};
       }),
       false, true, true},
      {"list of other languages", list([](Rig& r) {
         return Reply{200, ListOf(r, "_jp", 1) + ListOf(r, "_th", 1)};
       }),
       false, true, true},
      {"HTML page with 200", list([](Rig&) {
         return Reply{200, "<html>\n<body>Sign in to the network</body>\n</html>\n"};
       }),
       false, true, true},
      {"list of one language for one key only", list([](Rig& r) {
         return Reply{200, "a_en\t1\t" + std::to_string(r.fresh["a"].size()) + "\n"};
       }),
       false, true, true},
      // A list body that goes on past the cap, each line a good one.
      {"list longer than the cap, chunked", list([](Rig& r) {
         Reply reply{200, ""};
         const std::string lines = ListOf(r, "", 2);
         while (reply.body.size() <= PersistAsset::ListMaxBytes) reply.body += lines;
         reply.announce = false;
         return reply;
       }),
       false, true},
      {"negative size", aLine("2", "-1"), false, true},
      {"stamp above 2^31-1", aLine("2147483648", "5"), false, true},
      {"stamp with a plus sign", aLine("+2", "5"), false, true},
      {"size with a trailing space", aLine("2", "5 "), false, true},
      {"sizes that overflow 64 bits", aLine("2", "18446744073709551615"), false, true},
      // 5 bytes every 100 ms: the whole list would take four seconds, past the deadline.
      {"list that trickles", list([](Rig& r) {
         PersistAsset::ListDeadlineSeconds = 1;
         Reply reply{200, ListOf(r, "", 2) + std::string(200, '\n')};
         reply.step = 5;
         reply.pause = 100ms;
         return reply;
       }),
       false, true},
      {"store that cannot commit",
       [&](Rig& r) {
         lock = std::make_unique<StoreLock>(r.storePath);
         if (!lock->locked()) GTEST_SKIP() << "cannot lock the store";
       },
       false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r({"a", "b"}, "", c.onDisk);
    r.w.timeScale = kTimeScale;
    if (c.variants) {
      // What a Japanese download left; the server offers English under the same stamp.
      r.w.store->set(PersistAsset::VariantPrefName, "a\tjp\nb\tjp");
      r.w.store->commit();
      r.server.set("mac/mac.txt", {200, ListOf(r, "_jp", 1) + ListOf(r, "_en", 1)});
      for (const std::string key : {"a", "b"})
        r.server.set("mac/" + key + "_en.lumoxweb", {200, r.fresh[key]});
    }
    const std::string goodList = r.w.store->get(PersistAsset::VariantPrefName).empty()
                                     ? ListOf(r, "", 2)
                                     : ListOf(r, "_jp", 1) + ListOf(r, "_en", 1);
    c.setup(r);
    Loading& scene = r.openScene();
    r.download(scene);
    MakeWritable(r.data.path);
    MakeWritable(r.bundles().string());
    lock.reset();
    PersistAsset::ListDeadlineSeconds = 30;
    PersistAsset& pa = *PersistAsset::registered();
    if (!c.ok) {
      if (c.listFault) {
        for (const std::string& path : r.server.seen()) EXPECT_EQ(path, "mac/mac.txt");
      } else {
        EXPECT_EQ(pa.state, State::NetError);
      }
      EXPECT_EQ(scene.state, Loading::State::BeforeDl);
      EXPECT_EQ(scene.MessTxt->text, Loading::FailedText);
      EXPECT_TRUE(scene.BtnOK->activeInHierarchy());
      EXPECT_FALSE(scene.Hime->activeSelf());
      EXPECT_EQ(r.save->SysVar[Save::Language], 0);
      r.expectUntouched();
      // OK tries again, and against a sound server it succeeds.
      r.server.set("mac/mac.txt", {200, goodList});
      for (const std::string key : {"a", "b"})
        r.server.set("mac/" + key + (c.variants ? "_en" : "") + ".lumoxweb", {200, r.fresh[key]});
      r.download(scene);
    }
    EXPECT_EQ(pa.state, State::Success);
    EXPECT_EQ(scene.state, Loading::State::Success);
    EXPECT_EQ(scene.MessTxt->text, Loading::FinishedText);
    EXPECT_EQ(scene.Percent->text, "100.0 %");
    EXPECT_EQ(scene.RtProgress->anchoredPosition.x, 0.0f);
    for (const std::string key : {"a", "b"}) {
      EXPECT_TRUE(ReadFile(r.bundles() / key) == r.fresh[key]) << key;
      EXPECT_EQ(r.id(key), "new " + key);
    }
    const int stamp = c.variants ? 1 : 2;
    EXPECT_EQ(r.w.store->get("KPW_BUNDLES"),
              "a\t" + std::to_string(stamp) + "\t" + std::to_string(r.fresh["a"].size()) + "\nb\t" +
                  std::to_string(stamp) + "\t" + std::to_string(r.fresh["b"].size()));
    if (c.variants) {
      EXPECT_EQ(r.w.store->get(PersistAsset::VariantPrefName), "a\ten\nb\ten");
    }
    EXPECT_FALSE(fs::exists(fs::path(r.data.path) / "bundles.download"));
    // The language is recorded and stored; the slots of the old content are gone.
    EXPECT_EQ(r.save->SysVar[Save::Language], 2);
    EXPECT_EQ(r.save->UnitsDt[3].SaveName, "");
    EXPECT_NE(r.w.store->get("KPW_System"), "");
    const std::string system = r.w.store->get("KPW_System");
    Save& reread = Save::Create(*r.w.store);
    EXPECT_EQ(reread.SysVar[Save::Language], 2) << system;
    r.press(scene);
    r.w.frame();
    EXPECT_EQ(r.w.world.sceneName(), "Title");
  }
}

TEST(LoadingTest, TextsOfSizeAndPercentage) {
  EXPECT_EQ(Loading::SizeText(13107200), "12.0");  // 12.5 MiB
  EXPECT_EQ(Loading::SizeText(1048575), ".0");
  EXPECT_EQ(Loading::SizeText(0), ".0");
  EXPECT_EQ(Loading::PercentText(0.25f), "25.0 %");
  EXPECT_EQ(Loading::PercentText(0), "0.0 %");
  EXPECT_EQ(Loading::PercentText(0.5f * 0.99f), "49.5 %");
  EXPECT_EQ(Loading::PercentText(0.99f), "99.0 %");
}

// Bundle b alone, which stops at exactly half its bytes.
struct HalfWay {
  HalfWay() : r({"b"}) {
    // An even size, so that half of it is half exactly.
    std::string& body = r.fresh["b"];
    if (body.size() % 2) body = BundleOf("b", "new b.");
    r.server.set("mac/mac.txt", {200, "b\t2\t" + std::to_string(body.size())});
    Reply half{200, body};
    half.pauseFrom = r.fresh["b"].size() / 2;
    half.step = 1 << 20;
    half.pause = 60s;
    r.server.set("mac/b.lumoxweb", half);
  }
  /// Downloads until the percentage shows the half.
  Loading& start() {
    Loading& scene = r.openScene();
    r.press(scene);
    r.w.framesUntil([&] { return scene.state == Loading::State::DownloadInfo; });
    r.press(scene);
    r.w.framesUntil([&] { return scene.Percent->text == "49.5 %"; });
    return scene;
  }
  Rig r;
};

TEST(LoadingTest, HalfTheBytesShow49Point5PercentAndTheBarAtMinus258Point56) {
  HalfWay h;
  Loading& scene = h.start();
  EXPECT_EQ(scene.Percent->text, "49.5 %");
  EXPECT_FLOAT_EQ(scene.RtProgress->anchoredPosition.x, -258.56f);
  EXPECT_EQ(scene.RtProgress->anchoredPosition.y, -284.0f);
  EXPECT_TRUE(scene.ProgressBar->activeSelf());
  EXPECT_FALSE(scene.BtnOK->activeSelf());
}

TEST(LoadingTest, FifteenSecondsOfTheSamePercentageGoOnAndMoreAbort) {
  HalfWay h;
  Loading& scene = h.start();  // the watch has just seen the text change
  EXPECT_EQ(scene.deltaTime, 0.0f);
  // Exact steps of frame time: 60 frames of 0.25 s are 15.0 s.
  for (int i = 0; i < 60; ++i) h.r.w.world.runFrame(0.25f, h.r.w.input);
  EXPECT_EQ(scene.state, Loading::State::Downloading);
  EXPECT_TRUE(h.r.log.with("Abort指示").empty());
  h.r.w.world.runFrame(0.25f, h.r.w.input);
  EXPECT_EQ(scene.state, Loading::State::Error);
  EXPECT_EQ(scene.deltaTime, 0.0f);
  EXPECT_EQ(h.r.log.with("Abort指示").size(), 1u);
  // The scene is busy until the failure shows, so a run that stops once idle ends on it.
  ASSERT_TRUE(h.r.w.framesUntil([&] { return h.r.w.world.idle(); }));
  EXPECT_EQ(scene.state, Loading::State::BeforeDl);
  EXPECT_EQ(scene.MessTxt->text, Loading::FailedText);
  EXPECT_FALSE(scene.Hime->activeSelf());
  h.r.expectUntouched();
}

TEST(LoadingTest, LosingTheFocusAbortsADownloadOnly) {
  HalfWay h;
  Loading& scene = h.r.openScene();
  h.r.press(scene);
  h.r.w.framesUntil([&] { return scene.state == Loading::State::DownloadInfo; });
  h.r.w.world.setFocus(false);  // the prompt: nothing changes
  h.r.w.world.setFocus(true);
  EXPECT_EQ(scene.state, Loading::State::DownloadInfo);
  EXPECT_EQ(h.r.log.with("Focus変化:False").size(), 1u);
  h.r.press(scene);
  h.r.w.framesUntil([&] { return scene.Percent->text == "49.5 %"; });
  h.r.w.world.setFocus(false);
  EXPECT_EQ(PersistAsset::registered()->state, State::Abort);
  EXPECT_EQ(scene.state, Loading::State::Error);
  h.r.w.framesUntil([&] { return scene.state == Loading::State::BeforeDl; });
  EXPECT_EQ(scene.MessTxt->text, Loading::FailedText);
  h.r.expectUntouched();
}

TEST(LoadingTest, TheSwimmerStartsAfterOneAndAHalfSecondsAndStopsWithTheDownload) {
  Rig r;
  Reply slow{200, r.fresh["b"]};
  slow.pauseFrom = 1;
  slow.pause = 300ms;  // 9 s of game time at the scale below
  r.server.set("mac/b.lumoxweb", slow);
  r.w.timeScale = kTimeScale;
  Loading& scene = r.openScene();
  r.press(scene);
  r.w.framesUntil([&] { return scene.state == Loading::State::DownloadInfo; });
  r.press(scene);
  EXPECT_FALSE(scene.Hime->activeSelf());
  r.w.framesUntil([&] { return scene.Hime->activeSelf(); });
  EXPECT_EQ(scene.Hime->animator()->state, "Hiraoyogi");
  r.w.framesUntil([&] { return scene.state == Loading::State::Success; });
  EXPECT_FALSE(scene.Hime->activeSelf());
  EXPECT_EQ(scene.Hime->animator()->state, "idle");
}

TEST(LoadingTest, AQuickDownloadEndsThePendingSwim) {
  Rig r;
  Loading& scene = r.openScene();
  r.download(scene);
  ASSERT_EQ(scene.state, Loading::State::Success);
  for (int i = 0; i < 100; ++i) r.w.world.runFrame(0.05f, r.w.input);  // past 1.5 s
  EXPECT_FALSE(scene.Hime->activeSelf());
}

TEST(LoadingTest, AFailedFirstDownloadClearsTheCatalogueAndTheNextPromptCountsEverything) {
  Rig r;
  r.server.set("mac/b.lumoxweb", {404, ""});
  Loading& scene = r.openScene(PersistAsset::Task::FirstDl, "jp");
  EXPECT_EQ(PersistAsset::registered()->state, State::LoadInfo);  // read at once
  r.download(scene);
  EXPECT_EQ(scene.MessTxt->text, Loading::FailedText);
  EXPECT_TRUE(PersistAsset::registered()->Bundles.empty());
  EXPECT_EQ(r.w.store->get("KPW_BUNDLES"), "");
  r.server.set("mac/b.lumoxweb", {200, r.fresh["b"]});
  r.press(scene);
  r.w.framesUntil([&] { return scene.state == Loading::State::DownloadInfo; });
  EXPECT_EQ(scene.MessTxt->text, Loading::SizePrompt(r.fresh["a"].size() + r.fresh["b"].size()));
  for (const auto& [key, e] : PersistAsset::registered()->Bundles) EXPECT_TRUE(e.NeedLoad) << key;
}

TEST(LoadingTest, OkWhileTheListIsReadAsksOnce) {
  Rig r;
  Reply slowList{200, r.storedList};
  slowList.pause = 200ms;
  r.server.set("mac/mac.txt", slowList);
  Loading& scene = r.openScene();
  r.press(scene);
  r.press(scene);
  r.w.framesUntil([&] { return scene.state == Loading::State::DownloadInfo; });
  EXPECT_EQ(r.server.seen(), std::vector<std::string>{"mac/mac.txt"});
}

TEST(LoadingTest, ALanguageChangeThatDownloadsNothingKeepsTheSlots) {
  Rig r;
  r.server.set("mac/mac.txt", {200, r.storedList});
  Loading& scene = r.openScene(PersistAsset::Task::ChangeLang, "jp");
  r.download(scene);
  EXPECT_EQ(scene.state, Loading::State::Success);
  EXPECT_EQ(r.save->SysVar[Save::Language], 1);
  EXPECT_EQ(r.save->UnitsDt[3].SaveName, "slot three");
}

TEST(LoadingTest, AnotherLanguageFetchesItsBundlesWhateverTheirStamps) {
  // What is in place is English; the server's Thai bundle has the same stamp.
  Rig r({"scn"});
  r.save->SysVar[Save::Language] = 2;
  r.server.set("mac/mac.txt", {200, "scn_th\t1\t" + std::to_string(r.fresh["scn"].size())});
  r.server.set("mac/scn_th.lumoxweb", {200, r.fresh["scn"]});
  Loading& scene = r.openScene(PersistAsset::Task::ChangeLang, "th");
  r.download(scene);
  EXPECT_EQ(scene.state, Loading::State::Success);
  EXPECT_EQ(r.id("scn"), "new scn");
  EXPECT_EQ(r.save->SysVar[Save::Language], 3);
}

TEST(LoadingTest, TheStartAndDownloadingMessagesAndTheSwimAfterOneAndAHalfSeconds) {
  HalfWay h;
  Loading& scene = h.r.openScene();
  EXPECT_EQ(scene.MessTxt->text, Loading::ChangeLangText);
  EXPECT_TRUE(scene.BtnOK->activeInHierarchy());
  h.r.press(scene);
  h.r.w.framesUntil([&] { return scene.state == Loading::State::DownloadInfo; });
  h.r.press(scene);
  EXPECT_EQ(scene.MessTxt->text, Loading::DownloadingText);
  EXPECT_FALSE(scene.BtnOK->activeSelf());
  // Exact steps of frame time: 1.25 s, then 1.5 s.
  for (int i = 0; i < 5; ++i) h.r.w.world.runFrame(0.25f, h.r.w.input);
  EXPECT_FALSE(scene.Hime->activeSelf());
  h.r.w.world.runFrame(0.25f, h.r.w.input);
  EXPECT_TRUE(scene.Hime->activeSelf());
  EXPECT_EQ(scene.Hime->animator()->state, "Hiraoyogi");
}

TEST(LoadingTest, WithoutANetworkAFirstDownloadWaitsForOk) {
  Rig r;
  r.w.http.setNetworkReachable(false);
  Loading& scene = r.openScene(PersistAsset::Task::FirstDl, "jp");
  EXPECT_EQ(scene.MessTxt->text, Loading::NoNetworkText);
  EXPECT_TRUE(scene.BtnOK->activeInHierarchy());
  EXPECT_EQ(PersistAsset::registered()->state, State::NetError);
  // OK without a network: nothing visible, nothing asked.
  r.press(scene);
  for (int i = 0; i < 5; ++i) r.w.frame();
  EXPECT_EQ(scene.state, Loading::State::BeforeDl);
  EXPECT_EQ(scene.MessTxt->text, Loading::NoNetworkText);
  EXPECT_TRUE(r.server.seen().empty());
  r.w.http.setNetworkReachable(true);
  r.press(scene);
  r.w.framesUntil([&] { return scene.state == Loading::State::DownloadInfo; });
  EXPECT_EQ(scene.MessTxt->text, Loading::SizePrompt(r.fresh["a"].size() + r.fresh["b"].size()));
}

TEST(LoadingTest, AFailedDownloadIsLoggedAsAnError) {
  Rig r;
  r.server.set("mac/b.lumoxweb", {404, ""});
  Loading& scene = r.openScene();
  r.download(scene);
  ASSERT_EQ(scene.MessTxt->text, Loading::FailedText);
  ASSERT_EQ(r.log.errors.size(), 1u);
  EXPECT_NE(r.log.errors[0].find("Request err : HTTP 404"), std::string::npos) << r.log.errors[0];
}

TEST(LoadingTest, AnUnknownLanguageEndsInErrorWhoseOkQuits) {
  Rig r;
  Loading& scene = r.openScene(PersistAsset::Task::ChangeLang, "fr");
  EXPECT_EQ(scene.state, Loading::State::Error);
  EXPECT_EQ(r.log.with("定義されていない言語への変更 : fr").size(), 1u);
  r.press(scene);
  EXPECT_TRUE(r.w.world.quitRequested());
}

TEST(LoadingTest, AResizedScreenGetsTheCanvasOfAStartAtItsSize) {
  Rig r;
  Loading& scene = r.openScene(PersistAsset::Task::ChangeLang, "en");
  for (auto [width, height] : {std::pair{540, 1200}, std::pair{1000, 1500}}) {
    r.w.input.screenWidth = width;
    r.w.input.screenHeight = height;
    r.w.world.runFrame(0.02f, r.w.input);
    const plat::CanvasScaler& scaler = *r.w.world.find("Canvas")->canvasScaler();
    EXPECT_EQ(scene.vpos->VWidth, width == 540 ? 754 : 1125) << width;
    EXPECT_EQ(scaler.referenceResolution,
              (plat::Vec2{float(scene.vpos->VWidth), float(scene.vpos->VHeight)}));
    EXPECT_EQ(scaler.matchWidthOrHeight, width == 540 ? 0 : 1);
  }
}

}  // namespace
