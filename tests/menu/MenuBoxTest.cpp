// The menu panel on the real title and game scenes, driven by scripted taps: opening, closing and
// placing pages, every menu action in both scenes, the save and load screen with its badges,
// labels, presses and long presses, and the transcript's menu events.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "MenuScene.h"
#include "content/PersistAsset.h"
#include "scenario/GString.h"
#include "stage/AnimEngine.h"

namespace {

using menutest::FillSlot;
using menutest::json;
using menutest::MenuScene;

// Every page the system opens is "P<n>" with a "Go" button carrying the action under test and an
// OK/Cancel pair; the heads of the save and load screens are a bare title.
std::string ActionMenu(int action) {
  std::string header = "x", body;
  for (int p = 0, line = 1; p <= 28; ++p, line += 4) {
    if (p > 0) header += "#" + std::to_string(line);
    body += "2\tP" + std::to_string(p) + "\n";
    if (p == 7 || p == 10) body += "9\t0\n0\t-\n0\t-\n";
    else body += "6\tGo&" + std::to_string(action) + "\n9\t2\n9\t0\n";
  }
  return header + "\n" + body;
}

/// A scene whose menu file is `ActionMenu(action)`; `more` sets up slots and the like.
template <class More>
std::unique_ptr<MenuScene> ActionScene(const char* scene, int action, More more) {
  return std::make_unique<MenuScene>(scene, [&](MenuScene& s, Save& save) {
    s.fixtures.put("lumoxImg/scn_jp/KPW_menu.txt", ActionMenu(action));
    s.fixtures.put("scenes/Loading.json", R"({"name": "Loading", "children": []})");
    more(s, save);
  });
}
std::unique_ptr<MenuScene> ActionScene(const char* scene, int action) {
  return ActionScene(scene, action, [](MenuScene&, Save&) {});
}

/// Opens the scene's menu as the menu button does (the title shows its button only later).
void OpenMenu(MenuScene& s) {
  if (s.common().SceneNum == 0) s.common().ClickMenuBtn();
  else s.Tap("@BtnMenu");
  s.Idle();
}

std::vector<std::string> SceneNames(const MenuScene& s) {
  std::vector<std::string> names;
  for (const json& e : s.Events("scene")) names.push_back(e["name"]);
  return names;
}

/// 100 ns ticks since 0001-01-01 UTC of a Unix time.
std::int64_t Ticks(std::int64_t unixSeconds) {
  return 621355968000000000LL + unixSeconds * 10000000LL;
}

// 2026-03-05 23:07 UTC, and later saves a minute apart.
constexpr std::int64_t kMarch5 = 1772752020;

/// Fixes the local time zone for the test's slot times.
struct UtcZone {
  UtcZone() {
    if (const char* tz = std::getenv("TZ")) old = tz, had = true;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  ~UtcZone() {
    if (had) setenv("TZ", old.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  std::string old;
  bool had = false;
};

TEST(MenuPanel, OpensPlacesAndClosesWithEveryCloseControl) {
  MenuScene s("Game");
  EXPECT_EQ(s.Events("menu").size(), 0u) << "no menu event at start-up";
  EXPECT_FALSE(s.Shown("MenuPanel"));
  OpenMenu(s);
  EXPECT_EQ(s.Page(), 1);
  EXPECT_TRUE(s.Shown("CloseBtn"));
  EXPECT_FALSE(s.Shown("BtnMenu"));
  // The panel's place follows the page's height; the close button sits at its upper right.
  MenuContext context;
  const float h = static_cast<float>(s.box().Def.Build(1, context).height);
  EXPECT_EQ(s.box().MenuPanel->rect.anchoredPosition, (plat::Vec2{0, 0.5f * h + 50}));
  EXPECT_EQ(s.box().CloseBtn->rect.anchoredPosition, (plat::Vec2{297, 0.5f * h + 50 + 19}));
  const json texts = s.Menu()["texts"];
  EXPECT_EQ(texts[0], "メニュー");
  EXPECT_EQ(texts[1], "セーブ");

  s.Tap("@CloseBtn");
  EXPECT_EQ(s.Page(), -1);
  EXPECT_TRUE(s.Shown("BtnMenu")) << "the game shows its menu button again";
  EXPECT_TRUE(s.box().MenuList.empty());

  // The OK of an OK page, and the Cancel of an OK/Cancel page.
  OpenMenu(s);
  s.Tap("遊び方");
  EXPECT_EQ(s.Page(), 2);
  s.Tap("OK");
  EXPECT_EQ(s.Page(), -1);
  EXPECT_TRUE(s.Shown("BtnMenu"));
  OpenMenu(s);
  s.Tap("設定");
  EXPECT_EQ(s.Page(), 15);
  s.Tap("やめる");
  EXPECT_EQ(s.Page(), -1);
  EXPECT_TRUE(s.Shown("BtnMenu"));
}

// A quick click (press and release in one frame, as after the loop slept while idle) on a
// control that closes the page takes that control away before the driver reads the press.
TEST(MenuPanel, AQuickClickThatClosesAPageIsNoTapOnTheGame) {
  const struct {
    std::vector<std::string> open;  // taps that bring up the page
    const char* closer;
  } cases[] = {
      {{"@BtnMenu"}, "とじる"},
      {{"@BtnMenu"}, "@CloseBtn"},
      {{"@BtnMenu", "遊び方"}, "@OkBtn"},
      {{"@BtnMenu", "設定"}, "やめる"},
      {{"@BtnMenu", "セーブ", "@SaveBox[0]/Button"}, "@OkBtn"},  // the "saved" page
  };
  for (const auto& c : cases) {
    MenuScene s("Game");
    for (const std::string& target : c.open) s.Tap(target);
    ASSERT_NE(s.Page(), -1) << c.closer;
    const int ln = Save::Instance().sv.Ln;
    const std::size_t lines = s.Events("line").size();
    s.QuickClick(c.closer);
    EXPECT_EQ(s.Page(), -1) << c.closer;
    EXPECT_EQ(Save::Instance().sv.Ln, ln) << c.closer << " also went on with the story";
    EXPECT_EQ(s.Events("line").size(), lines) << c.closer;
    EXPECT_TRUE(s.Shown("NxtBtn")) << c.closer;
  }
}

TEST(MenuPanel, OnTheTitleTheClickAfterAQuickCloseOfAPopUpOffersTheChoices) {
  MenuScene s("Title");
  s.Tap("@TouchScreen");
  s.Tap("つづきから");
  ASSERT_EQ(s.Page(), 27) << "no saved game";
  const std::size_t offers = s.Events("choices").size();
  s.QuickClick("@OkBtn");
  EXPECT_EQ(s.Page(), -1);
  EXPECT_EQ(s.Events("choices").size(), offers) << "the click that closed it was a tap too";
  EXPECT_TRUE(s.Shown("TouchScreen")) << "the title waits for a tap";
  s.Tap("@TouchScreen");
  EXPECT_EQ(s.Events("choices").size(), offers + 1);
}

TEST(MenuPanel, ContinuationAndIosMarkersFollowSceneProgressAndPlatform) {
  {
    MenuScene late("Game",
                   [](MenuScene&, Save& save) { save.SysVar[Save::Progress] = Save::Sc2End; });
    OpenMenu(late);
    // After the title and the six buttons of the page.
    EXPECT_EQ(late.Menu()["texts"][7], "第二部クリアおめでとう！");
  }

  for (const bool ios : {false, true}) {
    MenuScene title("Title");
    title.input.platform = ios ? plat::PlatformKind::Ios : plat::PlatformKind::Desktop;
    title.Frame();
    OpenMenu(title);
    const std::string texts = title.Menu()["texts"].dump();
    EXPECT_EQ(texts.find("権利表記") != std::string::npos, true) << "the title takes line 5";
    EXPECT_EQ(texts.find("iOS のかたへ") != std::string::npos, ios);
    EXPECT_EQ(texts.find("購入の復元\"") != std::string::npos, ios);
    // Nothing assigns the user identifier yet: "[14" shows nothing after "ID:".
    title.Tap("言語");
    EXPECT_EQ(title.Page(), 3);
    EXPECT_EQ(title.Menu()["texts"][4], "ID:");
  }
}

TEST(MenuPanel, FaultyPageLogsFileAndLineAndStillOpensWithItsCloseButton) {
  // The file is named as lint names it: the file found, or its source in a story folder.
  for (const bool story : {false, true}) {
    const std::string text = "x#3\n2\tZero\n9\t0\n2\tOne\n9\tzero\n9\t0";
    MenuScene s("Game", [&](MenuScene& scene, Save&) {
      if (story) scene.resources.putFile("lumoxImg/scn_jp/KPW_menu.txt", text, "KPW_menu.txt");
      else scene.fixtures.put("lumoxImg/scn_jp/KPW_menu.txt", text);
    });
    OpenMenu(s);
    EXPECT_EQ(s.Page(), 1);
    EXPECT_TRUE(s.Shown("CloseBtn"));
    EXPECT_EQ(s.Menu()["texts"], json::array({"One"}));
    std::vector<std::string> logged;
    for (const json& e : s.Events("log")) logged.push_back(e["msg"]);
    EXPECT_EQ(logged, std::vector<std::string>{
                          std::string(story ? "KPW_menu.txt" : "lumoxImg/scn_jp/KPW_menu.txt") +
                          ":5: error: page 1: the type-9 value \"zero\" is no number"});
  }
  MenuScene s("Game");
  s.box().OpenMenu(40);
  s.Frame();
  EXPECT_EQ(s.Page(), 40);
  EXPECT_TRUE(s.Shown("CloseBtn"));
  s.Tap("@CloseBtn");
  EXPECT_EQ(s.Page(), -1);
}

TEST(MenuActions, EveryActionInBothScenes) {
  // The actions that act on a picked slot, and 8 in the game scene, have tests of their own.
  struct Case {
    int action;
    int page;  // the page on screen afterwards (-1: closed)
    const char* url = nullptr;
  } cases[] = {
      {0, -1},
      {1, 2},
      {20, 2},
      {5, 3},
      {17, 3},
      {10, 15},
      {3, 7},
      {4, 13},
      {9, -1},
      {12, -1},
      {13, -1},
      {99, -1},
      {7, -1},
      {104, 4},
      {128, 28},
      {200, -1},
      {21, -1, "http://127.0.0.1:8080/index.php?url=instructions.html"},
      {22, -1, "http://127.0.0.1:8080/index.php?url=copyright.html:tokutei"},
      {23, -1, "http://127.0.0.1:8080/index.php?url=support.html@uid=12ab"},
      {24, -1, "http://127.0.0.1:8080/index.php?url=support.html@uid=12ab;stat=err"},
  };
  for (const char* scene : {"Game", "Title"}) {
    const bool game = std::string(scene) == "Game";
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(scene) + ", action " + std::to_string(c.action));
      auto s = ActionScene(scene, c.action, [](MenuScene&, Save& save) { save.SetUid("12ab"); });
      OpenMenu(*s);
      s->Tap("Go");
      EXPECT_EQ(s->Page(), c.page);
      if (game) {
        EXPECT_EQ(s->Shown("BtnMenu"), c.page == -1) << "closing tells the controller";
      }
      if (c.url) EXPECT_EQ(s->urls, std::vector<std::string>{c.url});
      else EXPECT_TRUE(s->urls.empty());
      EXPECT_EQ(SceneNames(*s), std::vector<std::string>{scene});
    }
  }
  // The title scene has no game to leave: 8 closes as 0 does.
  auto s = ActionScene("Title", 8);
  OpenMenu(*s);
  s->Tap("Go");
  EXPECT_EQ(s->Page(), -1);
  EXPECT_EQ(SceneNames(*s), std::vector<std::string>{"Title"});
}

TEST(MenuActions, ReturnToTheTitleAsksUnlessJustSaved) {
  // Saving into an empty slot and returning at once; after reading on the game asks first.
  for (const bool readOn : {false, true}) {
    auto s = ActionScene("Game", 4);
    OpenMenu(*s);
    s->box().Click(3);
    s->Tap("@SaveBox[0]/Button");
    EXPECT_EQ(s->Page(), 9);
    s->Tap("@CloseBtn");
    if (readOn) s->Play(R"({"tap":[384,900]})");
    OpenMenu(*s);
    s->Tap("Go");
    if (readOn) {
      EXPECT_EQ(s->Page(), 13);
      EXPECT_EQ(SceneNames(*s), std::vector<std::string>{"Game"});
    } else {
      EXPECT_EQ(SceneNames(*s), (std::vector<std::string>{"Game", "Title"}));
    }
  }
  auto s = ActionScene("Game", 8);
  OpenMenu(*s);
  s->Tap("Go");
  EXPECT_EQ(SceneNames(*s), (std::vector<std::string>{"Game", "Title"}));
}

TEST(MenuActions, TheBacklogAndAutoForwardButtonsCloseTheMenuAndDoTheirWork) {
  {
    auto log = ActionScene("Game", kBacklogAction);
    OpenMenu(*log);
    log->Tap("Go");
    EXPECT_EQ(log->Page(), -1);
    EXPECT_EQ(log->Events("backlog").size(), 1u);
    EXPECT_TRUE(log->Shown("Backlog"));
  }
  {
    auto forward = ActionScene("Game", kAutoForwardAction);
    OpenMenu(*forward);
    forward->Tap("Go");
    EXPECT_EQ(forward->Page(), -1);
    ASSERT_EQ(forward->Events("auto").size(), 1u);
    EXPECT_EQ(forward->Events("auto")[0]["on"], true);
    EXPECT_TRUE(forward->Shown("AutoMark"));
    // Opening the menu again stops it.
    OpenMenu(*forward);
    EXPECT_EQ(forward->Events("auto").back()["on"], false);
    EXPECT_FALSE(forward->Shown("AutoMark"));
  }
  // The title has neither: its menu only closes.
  auto title = ActionScene("Title", kBacklogAction);
  OpenMenu(*title);
  title->Tap("Go");
  EXPECT_EQ(title->Page(), -1);
  EXPECT_TRUE(title->Events("backlog").empty());
}

TEST(MenuActions, ClearingFlagsAndSlotsIsStoredAndCommitted) {
  {
    // The title never read the flags: action 12 reads them, clears them and stores them.
    auto flags = ActionScene("Title", 12, [](MenuScene& s, Save&) {
      s.store->set(Save::SkipKey, "stale#stale#stale");
      s.store->commit();
    });
    OpenMenu(*flags);
    flags->Tap("Go");
    EXPECT_NE(flags->Committed(Save::SkipKey), "stale#stale#stale");
    EXPECT_FALSE(Save::Instance().Skip.empty());
  }

  // In the game scene too, which has no title to show again: the work is done, then it closes.
  for (const char* scene : {"Title", "Game"}) {
    SCOPED_TRACE(scene);
    auto slots = ActionScene(scene, 13, [](MenuScene&, Save& save) {
      FillSlot(save, 2, "Two", Ticks(kMarch5));
      FillSlot(save, 6, "Six", Ticks(kMarch5), 1, true);
      save.Prefs().commit();
    });
    OpenMenu(*slots);
    slots->Tap("Go");
    EXPECT_EQ(slots->Page(), -1);
    for (int n = 0; n < Save::UnitLength; ++n) {
      EXPECT_EQ(Save::Instance().UnitsDt[n].SaveName, "");
      SvUnit stored;
      EXPECT_EQ(stored.LoadString(slots->Committed(SvUnit::Key(n))), "") << "slot " << n;
    }
  }
}

TEST(MenuActions, TheDemoAsksBeforeClearingFlagsSlotsOrTheLanguage) {
  // The built-in menu: each of these buttons opens a question whose Cancel changes nothing and
  // whose OK acts.
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    MenuScene s("Title", [](MenuScene& scene, Save& save) {
      FillSlot(save, 2, "Two", Ticks(kMarch5));
      FillSlot(save, 6, "Six", Ticks(kMarch5), 1, true);
      scene.store->set(Save::SkipKey, "stale#stale#stale");
      save.Prefs().commit();
    });
    const char* answer = ok ? "OK" : "やめる";
    OpenMenu(s);
    s.Tap("既読をリセット");
    EXPECT_EQ(s.Page(), 12);
    EXPECT_EQ(s.Committed(Save::SkipKey), "stale#stale#stale") << "asked, not yet cleared";
    s.Tap(answer);
    EXPECT_EQ(s.Committed(Save::SkipKey) != "stale#stale#stale", ok);

    OpenMenu(s);
    s.Tap("セーブを全部消す");
    EXPECT_EQ(s.Page(), 14);
    EXPECT_EQ(Save::Instance().UnitsDt[6].SaveName, "Six") << "asked, not yet emptied";
    s.Tap(answer);
    EXPECT_EQ(s.Page(), -1);
    for (int n : {2, 6}) EXPECT_EQ(Save::Instance().UnitsDt[n].SaveName.empty(), ok) << n;

    OpenMenu(s);
    s.Tap("言語");
    s.Tap("English");
    EXPECT_EQ(s.Page(), 31);
    EXPECT_NE(s.Menu()["texts"].dump().find("ロック中のものもすべて空"), std::string::npos)
        << "the question says that the slots go, locked ones too";
    EXPECT_EQ(SceneNames(s), std::vector<std::string>{"Title"});
    s.Tap(answer);
    EXPECT_EQ(SceneNames(s).back(), ok ? "Loading" : "Title");
  }
}

TEST(MenuActions, LanguageHandsOverToTheLoadingScene) {
  for (const auto& [action, lang] : {std::pair{30, "jp"}, {31, "en"}, {32, "th"}}) {
    auto s = ActionScene(action == 31 ? "Title" : "Game", action);
    OpenMenu(*s);
    s->Tap("Go");
    EXPECT_EQ(SceneNames(*s).back(), "Loading");
    EXPECT_FALSE(s->Shown("MenuPanel"));
    PersistAsset* manager = PersistAsset::registered();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->Lang, lang);
    EXPECT_EQ(manager->task, PersistAsset::Task::ChangeLang);
  }
}

TEST(MenuActions, SupportAddressEscapesTheUserIdentifier) {
  auto s = ActionScene("Game", 24, [](MenuScene&, Save& save) { save.SetUid("a b&c/é"); });
  OpenMenu(*s);
  s->Tap("Go");
  const std::string address =
      "http://127.0.0.1:8080/index.php?url=support.html@uid=a%20b%26c%2F%C3%A9;stat=err";
  EXPECT_EQ(s->urls, std::vector<std::string>{address});

  // A browser that does not open: logged, and the panel closes all the same.
  s->urlOpens = false;
  OpenMenu(*s);
  s->Tap("Go");
  EXPECT_EQ(s->urls.size(), 2u);
  EXPECT_EQ(s->Page(), -1);
  EXPECT_TRUE(s->Shown("BtnMenu"));
  std::vector<std::string> logged;
  for (const json& e : s->Events("log")) logged.push_back(e["msg"]);
  EXPECT_EQ(logged, std::vector<std::string>{"MenuBox: could not open the web page " + address});
}

TEST(SaveScreen, BadgesMarkTheThreeNewestAndTheLockedSlots) {
  UtcZone utc;
  struct Case {
    int locked;  // -1: none
    std::vector<std::string> badges;
  } cases[] = {
      {-1,
       {"", "Common/parts/SvOr2", "", "Common/parts/SvOr0", "", "", "", "Common/parts/SvOr1", "",
        ""}},
      {7,
       {"", "Common/parts/SvOr2", "", "Common/parts/SvOr0", "", "", "", "Common/parts/SvLock", "",
        ""}},
      {5,
       {"", "Common/parts/SvOr2", "", "Common/parts/SvOr0", "", "Common/parts/SvLock", "",
        "Common/parts/SvOr1", "", ""}},
  };
  for (const Case& c : cases) {
    // Slots 3, 7, 1 and 5 saved in that order from newest to oldest; slot 7 in part two.
    auto s = ActionScene("Game", 3, [&](MenuScene&, Save& save) {
      const int order[] = {3, 7, 1, 5};
      for (int k = 0; k < 4; ++k)
        FillSlot(save, order[k], "S" + std::to_string(order[k]), Ticks(kMarch5 - 60 * k),
                 order[k] == 7 ? 1 : 0, order[k] == c.locked);
    });
    OpenMenu(*s);
    s->Tap("Go");
    const json menu = s->Menu();
    EXPECT_EQ(menu["page"], 7);
    EXPECT_EQ(menu["badges"], json(c.badges)) << "locked " << c.locked;
    const json texts = menu["texts"];
    // The head's title, then per box its number and its label.
    EXPECT_EQ(texts[1], "1");
    // A full slot shows its save time under its name, with no picture as with one.
    EXPECT_EQ(texts[2], "<size=28><color=></color></size> ");
    EXPECT_EQ(texts[1 + 2 * 7 + 1],
              "<size=28><color=green>第二部</color></size> S7\n"
              "<size=18><color=grey>3/5 23:06</color></size>");
    EXPECT_EQ(texts[1 + 2 * 3 + 1],
              "<size=28><color=navy>第一部</color></size> S3\n"
              "<size=18><color=grey>3/5 23:07</color></size>");
  }
}

TEST(SaveScreen, PressRulesOfTheSaveScreen) {
  UtcZone utc;
  auto s = ActionScene("Game", 3, [](MenuScene&, Save& save) {
    FillSlot(save, 1, "Full", Ticks(kMarch5));
    FillSlot(save, 2, "Locked", Ticks(kMarch5 - 60), 0, true);
  });
  Save& save = Save::Instance();
  OpenMenu(*s);
  s->Tap("Go");
  s->Tap("@SaveBox[2]/Button");
  EXPECT_EQ(s->Page(), 25) << "a locked slot cannot be saved onto";
  s->box().Click(3);
  s->Tap("@SaveBox[1]/Button");
  EXPECT_EQ(s->Page(), 8);
  EXPECT_EQ(s->box().TmpSvName, "Full");
  s->Tap("OK");
  EXPECT_EQ(s->Page(), 9) << "action 9 after page 8 saves into the picked slot";
  EXPECT_EQ(save.UnitsDt[1].SaveName, save.sv.SaveName);
  EXPECT_EQ(s->box().LastSvLn, save.sv.Ln);
  SvUnit stored;
  EXPECT_EQ(stored.LoadString(s->Committed(SvUnit::Key(1))), save.sv.SaveName);
  // An empty slot saves at once.
  s->box().Click(3);
  s->Tap("@SaveBox[4]/Button");
  EXPECT_EQ(s->Page(), 9);
  EXPECT_EQ(save.UnitsDt[4].SaveName, save.sv.SaveName);
  EXPECT_NE(save.sv.SaveName, "");
}

TEST(SaveScreen, LoadScreenResumesAFullSlotLockedOrNot) {
  for (const int slot : {1, 2, 0}) {
    auto s = ActionScene("Title", 0, [](MenuScene&, Save& save) {
      FillSlot(save, 1, "Full", Ticks(kMarch5));
      FillSlot(save, 2, "Locked", Ticks(kMarch5 - 60), 0, true);
    });
    s->box().OpenSave(1);
    s->Idle();
    EXPECT_EQ(s->Page(), 10);
    s->Tap("@SaveBox[" + std::to_string(slot) + "]/Button");
    if (slot == 0) {
      EXPECT_EQ(s->Page(), 10) << "an empty slot is ignored and the screen stays";
      EXPECT_EQ(SceneNames(*s), std::vector<std::string>{"Title"});
      continue;
    }
    EXPECT_EQ(Save::Instance().ExecScn, slot);
    EXPECT_EQ(SceneNames(*s), (std::vector<std::string>{"Title", "Game"}));
  }
}

TEST(SaveScreen, LongPressOpensTheSlotOptionsAndItsActions) {
  UtcZone utc;
  auto s = std::make_unique<MenuScene>(
      "Game", [](MenuScene&, Save& save) { FillSlot(save, 3, "A", Ticks(kMarch5)); });
  Save& save = Save::Instance();
  auto saveScreen = [&] {
    s->box().OpenSave(0);
    s->Idle();
  };
  // 99 ticks are an ordinary press; 100 open page 19 and the release presses nothing.
  saveScreen();
  s->Play(R"({"hold":"@SaveBox[3]/Button","frames":99})");
  EXPECT_EQ(s->Page(), 8);
  saveScreen();
  s->Play(R"({"hold":"@SaveBox[3]/Button","frames":100})");
  EXPECT_EQ(s->Page(), 19);
  EXPECT_EQ(
      s->Menu()["texts"][1],
      "<color=navy>A</color> <size=22><color=grey>(3/5 23:07)</color></size>をどうしますか？");
  // The press after a fired long press counts, even on an empty slot.
  saveScreen();
  s->Tap("@SaveBox[0]/Button");
  EXPECT_EQ(s->Page(), 9);
  // Holding an empty slot opens nothing; its release saves into it.
  saveScreen();
  s->Play(R"({"hold":"@SaveBox[5]/Button","frames":120})");
  EXPECT_EQ(s->Page(), 9);
  EXPECT_NE(save.UnitsDt[5].SaveName, "");

  // Lock, then the locked slot's options, unlock, and the delete requests.
  saveScreen();
  s->Play(R"({"hold":"@SaveBox[3]/Button","frames":100})");
  s->Tap("ロックする");
  EXPECT_EQ(s->Page(), 23);
  {
    SvUnit stored(save);
    stored.LoadString(s->Committed(SvUnit::Key(3)));
    EXPECT_TRUE(stored.IsLocked()) << "the lock is committed";
  }
  saveScreen();
  EXPECT_EQ(s->Menu()["badges"][3], "Common/parts/SvLock");
  s->Play(R"({"hold":"@SaveBox[3]/Button","frames":100})");
  EXPECT_EQ(s->Page(), 20);
  s->Tap("削除する");
  EXPECT_EQ(s->Page(), 25) << "a locked slot cannot be deleted";
  saveScreen();
  s->Play(R"({"hold":"@SaveBox[3]/Button","frames":100})");
  s->Tap("ロックをはずす");
  EXPECT_EQ(s->Page(), 24);
  saveScreen();
  s->Play(R"({"hold":"@SaveBox[3]/Button","frames":100})");
  s->Tap("削除する");
  EXPECT_EQ(s->Page(), 21);
  s->Tap("OK");
  EXPECT_EQ(s->Page(), 22);
  EXPECT_EQ(save.UnitsDt[3].SaveName, "");
  EXPECT_EQ(SvUnit().LoadString(s->Committed(SvUnit::Key(3))), "") << "the delete is committed";

  // A lock toggle on an empty slot stores nothing and closes.
  const std::string before = s->Committed(SvUnit::Key(3));
  s->box().TmpSvNum = 3;
  s->box().Click(15);
  s->Idle();
  EXPECT_EQ(s->Page(), -1);
  EXPECT_EQ(s->Committed(SvUnit::Key(3)), before);
}

TEST(SaveScreen, ASlotHeldWhileTheBackKeyClosesThePanelOpensNothingLater) {
  MenuScene s("Game", [](MenuScene&, Save& save) { FillSlot(save, 3, "A", Ticks(kMarch5)); });
  s.Tap("@BtnMenu");
  s.Tap("セーブ");
  std::vector<plat::SceneObject*> boxes;
  for (plat::SceneObject* object : s.box().MenuList)
    if (object->name() == "SaveBox") boxes.push_back(object);
  ASSERT_EQ(boxes.size(), 10u);
  s.input.pointerPosition = plat::screenCentre(*s.world, *boxes[3]->findChild("Button"));
  s.input.pointerDown = s.input.pointerHeld = true;
  s.world->runFrame(Common::IntervalSec, s.input);
  ASSERT_TRUE(s.box().Anim->TimingPress());
  for (int k = 0; k < 10; ++k) s.Frame();
  s.input.backKeyDown = true;
  s.Frame();
  s.input.backKeyDown = false;
  ASSERT_EQ(s.Page(), -1);
  for (int k = 0; k < 150; ++k) s.Frame();  // still held, past the long-press time
  EXPECT_EQ(s.Page(), -1) << "the slot's options opened over the game";
  s.input.pointerHeld = false;
  s.input.pointerUp = true;
  s.world->runFrame(Common::IntervalSec, s.input);
  s.Idle();
  EXPECT_EQ(s.Page(), -1);
}

TEST(SaveScreen, ConfirmationDependsOnTheLastPage) {
  // Action 9 after page 15 and after page 2 closes the panel.
  for (int page : {15, 2}) {
    auto s = ActionScene("Game", 0);
    OpenMenu(*s);
    s->box().Click(page == 15 ? 10 : 1);
    s->Idle();
    EXPECT_EQ(s->Page(), page);
    s->Tap("OK");
    EXPECT_EQ(s->Page(), -1);
    EXPECT_TRUE(s->Shown("BtnMenu"));
  }
}

}  // namespace
