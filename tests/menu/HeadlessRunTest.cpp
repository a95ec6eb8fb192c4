// The player binary on the test story, driven by scripted input: saving from the game menu,
// returning to the title, a long press that locks a slot, and resuming the saved line.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/play/Player.h"

namespace {

using nlohmann::json;
using playtest::Events;
using playtest::Playback;
using playtest::TempFolder;

// Each step becomes one JSON line of an input file that the player reads. The saves live in
// `data`, which belongs to the caller, so a second run on the same folder finds what the first one
// stored.
Playback PlayScript(const TempFolder& data, const std::vector<json>& steps, const std::string& args,
                    bool onTheClock = false) {
  TempFolder scratch;
  const std::filesystem::path script = scratch.path / "input.jsonl";
  std::ofstream out(script);
  for (const json& step : steps) out << step.dump() << "\n";
  // `out` stays in scope until the return, so without this close the player could read a script
  // whose last lines are still buffered.
  out.close();
  return playtest::Play(args + " --input " + script.string(), data.path, onTheClock);
}

/// The menu pages in the order they showed (-1: the panel hid).
std::vector<int> Pages(const Playback& run) {
  std::vector<int> pages;
  for (const json& e : Events(run, "menu")) pages.push_back(e["page"]);
  return pages;
}

std::vector<std::string> Scenes(const Playback& run) {
  std::vector<std::string> names;
  for (const json& e : Events(run, "scene")) names.push_back(e["name"]);
  return names;
}

// Starts from the game with the menu closed and shows pages 1, 7, 9 and -1. Slot 0 must be empty,
// because a full slot brings up page 8 before anything is saved.
const std::vector<json> kSaveIntoSlot0 = {{{"tap", "@BtnMenu"}},
                                          {{"tap", "セーブ"}},
                                          {{"tap", "@SaveBox[0]/Button"}},
                                          {{"tap", "@CloseBtn"}}};

TEST(HeadlessMenu, SaveThenReturnToTheTitleAtOnceOrAfterAQuestion) {
  for (const bool readOn : {false, true}) {
    TempFolder data;
    std::vector<json> steps = kSaveIntoSlot0;
    // A tap on the bare screen moves the story one line past the save, so leaving for the title
    // now asks first.
    if (readOn) steps.push_back({{"tap", json::array({384, 900})}});
    steps.push_back({{"tap", "@BtnMenu"}});
    steps.push_back({{"tap", "タイトルへ"}});
    if (readOn) steps.push_back({{"tap", "もどる"}});
    const Playback run = PlayScript(data, steps, "--scene Game --exec-scn -1");
    ASSERT_EQ(run.status, 0) << run.errors;
    // Menu, save screen, saved notice, closed, menu again. Reading on adds the question, page 13,
    // before the last -1.
    std::vector<int> pages{1, 7, 9, -1, 1};
    if (readOn) pages.insert(pages.end(), {13, -1});
    else pages.push_back(-1);
    EXPECT_EQ(Pages(run), pages) << "read on: " << readOn;
    EXPECT_EQ(Scenes(run), (std::vector<std::string>{"Game", "Title"}));
    const std::vector<json> menus = Events(run, "menu");
    // Index 1 is the save screen as it opened, before the tap on slot 0, so its ten badges are
    // still blank.
    EXPECT_EQ(menus[1]["badges"].size(), 10u);
    EXPECT_EQ(menus[1]["badges"][0], "") << "a fresh store has no saves";
    // A find result of 0 means that the text begins with the name, whatever follows it.
    EXPECT_EQ(menus[2]["texts"][1].get<std::string>().find("<color=navy>はじまりの朝</color>"), 0u)
        << "page 9 names the game just saved";
    EXPECT_EQ(Events(run, "line").size(), readOn ? 2u : 1u);
  }
}

TEST(HeadlessMenu, SavingAtAChoiceLeavesTheMenuButtonForTheNextClick) {
  // Part one of the test story shows 20 lines before its first choice.
  TempFolder data;
  std::vector<json> steps(20, json{{"tap", "@NxtBtn"}});
  steps.insert(steps.end(), {{{"tap", "@BtnMenu"}},
                             {{"tap", "セーブ"}},
                             {{"tap", "@SaveBox[0]/Button"}},
                             {{"tap", "@OkBtn"}},
                             {{"tap", "@BtnMenu"}}});
  const Playback run = PlayScript(data, steps, "--scene Game --exec-scn -1");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(Events(run, "choices").size(), 1u);
  // The closing 1 proves that the last tap reached the menu button. No -1 follows it, as the
  // script ends with the panel open.
  EXPECT_EQ(Pages(run), (std::vector<int>{1, 7, 9, -1, 1}));
}

TEST(HeadlessMenu, LongPressLocksTheSlotAndTheGameResumesFromIt) {
  TempFolder data;
  std::vector<json> steps = kSaveIntoSlot0;
  // 160 frames is well past the 100 ticks of a long press. The save screen is opened once more at
  // the end so that its badges can be read after the locking.
  for (json step :
       {json{{"tap", "@BtnMenu"}}, json{{"tap", "セーブ"}},
        json{{"hold", "@SaveBox[0]/Button"}, {"frames", 160}}, json{{"tap", "ロックする"}},
        json{{"tap", "OK"}}, json{{"tap", "@BtnMenu"}}, json{{"tap", "セーブ"}}})
    steps.push_back(step);
  const Playback saved = PlayScript(data, steps, "--scene Game --exec-scn -1");
  ASSERT_EQ(saved.status, 0) << saved.errors;
  EXPECT_EQ(Pages(saved), (std::vector<int>{1, 7, 9, -1, 1, 7, 19, 23, -1, 1, 7}));
  const std::vector<json> menus = Events(saved, "menu");
  EXPECT_EQ(menus[6]["texts"][1].get<std::string>().find("<color=navy>はじまりの朝</color> "
                                                         "<size=22><color=grey>("),
            0u)
      << "page 19 names the slot and its time";
  // The lock badge takes the place of the newest-save mark that slot 0 would otherwise carry.
  EXPECT_EQ(menus.back()["badges"][0], "Common/parts/SvLock");
  const std::vector<json> shown = Events(saved, "line");
  // A single line in the whole run means that no menu tap moved the story, so `shown[0]` is the
  // line that was saved.
  ASSERT_EQ(shown.size(), 1u);

  // The locked slot still loads: the game resumes at the saved line and plays on.
  const Playback resumed = playtest::Play("--scene Game --exec-scn 0 --autoplay", data.path);
  ASSERT_EQ(resumed.status, 0) << resumed.errors;
  const std::vector<json> lines = Events(resumed, "line");
  // More than three lines show that autoplay went on beyond the resumed one.
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ(lines[0]["text"], shown[0]["text"]);
  EXPECT_EQ(lines[0]["speaker"], shown[0]["speaker"]);
}

TEST(HeadlessMenu, ASlotHeldStillOnTheClockOpensItsOptions) {
  TempFolder data;
  // Without a saved game the continue button opens a notice instead of the load screen, so slot 0
  // is filled first.
  ASSERT_EQ(PlayScript(data, kSaveIntoSlot0, "--scene Game --exec-scn -1").status, 0);
  // Without a fixed frame time the loop sleeps while the game waits; a finger held still sends
  // nothing, yet the long press counts stage ticks.
  const Playback run = PlayScript(data,
                                  {{{"tap", "@TouchScreen"}},
                                   {{"tap", "つづきから"}},
                                   {{"hold", "@SaveBox[0]/Button"}, {"seconds", 3}}},
                                  "--scene Title", true);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(Pages(run), (std::vector<int>{10, 19}));
  // An ordinary press on a full slot here would load it and add "Game" to the list.
  EXPECT_EQ(Scenes(run), (std::vector<std::string>{"Title"})) << "the release loads nothing";
}

TEST(HeadlessMenu, AWebPageGoesToTheTranscriptUnderTheWebUrlSetting) {
  TempFolder data, fixture;
  // The head's "#2" starts page 1 at the second body line, leaving page 0 only the first. The
  // number after "&" is the button's action, here 24.
  fixture.put("lumoxImg/scn_jp/KPW_menu.txt", "x#2\n9\t0\n6\tWeb&24\n9\t0\n");
  const Playback run = PlayScript(data, {{{"tap", "@BtnMenu"}}, {{"tap", "Web"}}},
                                  "--scene Game --exec-scn -1 --web-url https://example.org/kpw/ "
                                  "--resources " +
                                      fixture.path.string());
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::vector<json> urls = Events(run, "url");
  ASSERT_EQ(urls.size(), 1u);
  // The setting replaces only the part before "index.php", and its own trailing slash is the
  // separator. The identifier is empty because nothing has set one in this fresh store.
  EXPECT_EQ(urls[0]["address"], "https://example.org/kpw/index.php?url=support.html@uid=;stat=err");
  EXPECT_EQ(Pages(run), (std::vector<int>{1, -1}));
}

}  // namespace
