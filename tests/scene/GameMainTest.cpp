// The game controller: taps, the next-line and skip buttons around the menu, resuming a slot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/LogCapture.h"
#include "tests/scene/StageWorld.h"

namespace {

using Lines = std::vector<std::string>;

TEST(GameMain, ResumeScenarioRebuildsBackgroundFacesAndLine) {
  SvUnit sv;
  sv.ClearParms();
  sv.SaveName = "Room";
  sv.Season = 2;
  sv.Ln = 523;
  sv.Bg.Dir = 3;
  sv.Bg.BgName = "bg1";
  sv.Bg.SkyName = "22 6";
  sv.SetFace(1, "A");
  sv.SetFlook(1, "smile");
  sv.SetFace(4, "B");
  sv.SetFlook(4, "cry");
  EXPECT_EQ(ScnEngine::ResumeScenario(sv),
            (Lines{"2\tbg1[22 6]", "3\t1&Asmile", "3\t4&Bcry", "10\t2\t523"}));

  sv.ClearParms();
  sv.Bg.Len = 3;
  sv.Bg.Now = 2;
  const struct {
    int dir;
    const char* line;
  } backgrounds[] = {
      {0, "1\t1,Room,bg1"}, {1, "11\t22 6,0,3,2"}, {2, "25\tbg1,2,9,3,Room"}, {7, nullptr}};
  for (const auto& b : backgrounds) {
    sv.Bg.Dir = b.dir;
    Lines expected{"10\t2\t523"};
    if (b.line) expected.insert(expected.begin(), b.line);
    EXPECT_EQ(ScnEngine::ResumeScenario(sv), expected) << "Dir " << b.dir;
  }
}

/// A part that does not read, or a slot that does not exist, is logged once and play halts where
/// it starts with the menu button shown, so the player can still leave.
TEST(GameMain, AStartWithNothingToPlayLogsWhyAndLeavesTheMenuButton) {
  const struct {
    int execScn;
    const char* error;
  } cases[] = {{-1, "scn1_c:1: error: the scenario file is missing"},
               {10, "no save slot 10 to resume"}};
  for (const auto& c : cases) {
    LogCapture log;
    StageWorld w({.beforeStart = [&c](StageWorld&) { Save::Instance().ExecScn = c.execScn; }});
    const std::vector<std::string> errors = log.errors();
    ASSERT_EQ(errors.size(), 1u) << c.execScn;
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    EXPECT_TRUE(w.Obj("BtnMenu").activeSelf()) << c.execScn;
    EXPECT_FALSE(w.Obj("NxtBtn").activeSelf());
    EXPECT_TRUE(w.anim().cmd.empty());
    EXPECT_EQ(Save::Instance().sv.Ln, 0);
  }
}

TEST(GameMain, TapHurriesOnlyARevealOfAReadLine) {
  StageWorld w;
  for (auto [before, after] : {std::pair{0, 0}, {1, 2}, {2, 2}, {-1, -1}}) {
    w.scn().IsSkipOk = before;
    w.Press();
    EXPECT_EQ(w.scn().IsSkipOk, after) << "from " << before;
  }
}

TEST(GameMain, TapOnTheNextLineButtonClearsTheStage) {
  StageWorld w;
  w.anim().Add("#100");
  w.scn().IsSkipOk = 1;
  w.scn().DispNxtBtn(true);
  w.scn().DispSkip(true);
  w.Frame();
  w.Press();
  EXPECT_FALSE(w.Obj("NxtBtn").activeSelf());
  EXPECT_FALSE(w.Obj("BtnSkip").activeSelf());
  EXPECT_EQ(w.anim().wait, 0);
  EXPECT_EQ(w.scn().IsSkipOk, 0);
}

TEST(GameMain, MenuKeepsTheNextLineButtonThatWasShowing) {
  StageWorld w;
  Common& c = w.common();
  w.scn().DispNxtBtn(true);
  c.ClickMenuBtn();
  EXPECT_FALSE(w.Obj("NxtBtn").activeSelf());
  c.CloseMenuPanel();
  EXPECT_TRUE(w.Obj("NxtBtn").activeSelf());
  // During a fast reveal the button stays hidden and fast reveal ends.
  w.scn().DispNxtBtn(false);
  w.scn().IsSkipOk = 2;
  c.ClickMenuBtn();
  c.CloseMenuPanel();
  EXPECT_FALSE(w.Obj("NxtBtn").activeSelf());
  EXPECT_EQ(w.scn().IsSkipOk, 1);
}

TEST(GameMain, ClosingTheMenuAtAChoiceBringsBackItsButtonsAsTheyWere) {
  for (bool skipShown : {true, false}) {
    StageWorld w;
    Common& c = w.common();
    // A choice on screen, as the scenario puts it there: the menu button and the choices.
    w.scn().IsSkipOk = 0;
    w.scn().DispNxtBtn(false);
    w.scn().DispSkip(skipShown);
    c.DispMenuBtn(true);
    c.SelectBtn({"Yes&3", "No&4"});
    c.ClickMenuBtn();
    EXPECT_FALSE(w.Obj("BtnMenu").activeSelf());
    EXPECT_FALSE(w.Obj("BtnSkip").activeSelf());
    c.CloseMenuPanel();
    EXPECT_TRUE(w.Obj("BtnMenu").activeSelf()) << "skip shown: " << skipShown;
    EXPECT_EQ(w.Obj("BtnSkip").activeSelf(), skipShown);
    EXPECT_FALSE(w.Obj("NxtBtn").activeSelf());
    ASSERT_EQ(c.SelList.size(), 2u);
    EXPECT_TRUE(c.SelList[0]->activeSelf());
  }
}

TEST(GameMain, SkipButtonLooksLikeTheLine) {
  StageWorld w({.screenWidth = 1080, .screenHeight = 1920});
  plat::SceneObject& skip = w.Obj("BtnSkip");
  w.scn().IsSkipOk = 1;
  w.scn().DispSkip(true);
  EXPECT_TRUE(skip.activeSelf());
  EXPECT_EQ(skip.image()->picture, "Common/parts/skipBtn");
  EXPECT_EQ(skip.image()->color.a, 1.0f);
  w.scn().IsSkipOk = 0;
  w.scn().DispSkip(true);
  EXPECT_EQ(skip.image()->picture, "Common/parts/skipBWBtn");
  EXPECT_EQ(skip.image()->color.a, 0.7f);
  w.scn().IsSkipOk = -1;
  w.scn().DispSkip(true);
  EXPECT_FALSE(skip.activeSelf());
  EXPECT_EQ(skip.rect.anchoredPosition, (plat::Vec2{300, 514}));
}

TEST(GameMain, ToTopQueuesTheCurtainAndTheTitle) {
  StageWorld w;
  w.anim().ClearCmd();
  w.scn().ToTop(0);
  EXPECT_EQ(w.anim().cmd, (Lines{"$22 3", "#30", "$23 0"}));
  EXPECT_FALSE(w.Obj("SerifuWaku").activeSelf());
}

TEST(GameMain, SavingInTheGameSceneStoresTheLineOnScreenOrTheOneBeforeAChoice) {
  StageWorld w;
  w.scn().text = {"1\t1,Room,bg1", "4\tA\tHello", "6\tYes&1#No&2", "4\tA\tBye"};
  SvUnit& sv = ::Save::Instance().sv;
  const struct {
    int ln;  // already past the line on screen
    int saved;
  } cases[] = {{2, 1}, {3, 1}, {4, 3}};
  for (const auto& c : cases) {
    sv.SaveName = "Room";
    sv.Ln = c.ln;
    sv.DataSave(0, w.scn().CurrentSavePoint());
    EXPECT_EQ(::Save::Instance().UnitsDt[0].Ln, c.saved) << "Ln " << c.ln;
    EXPECT_EQ(sv.Ln, c.ln);
  }
}

/// The stage reaches the scenario engine through the port the engine fills at `Init`.
TEST(GameMain, StageCommandsReachTheScenarioEngineThroughItsPort) {
  StageWorld w;
  // The deferred wait shows the next-line button and the menu button and ends fast reveal.
  w.scn().IsSkipOk = 2;
  w.anim().Add("$0 -1");
  w.Frame();
  EXPECT_TRUE(w.Obj("NxtBtn").activeSelf());
  EXPECT_TRUE(w.Obj("BtnMenu").activeSelf());
  EXPECT_EQ(w.scn().IsSkipOk, 1);
  // Continuing at a line jumps the scenario.
  w.anim().Add("$0 57");
  w.Frame();
  EXPECT_EQ(Save::Instance().sv.Ln, 57);
  // The expression and the name box follow the speaker on stage.
  Save::Instance().sv.SetFace(4, "A");
  w.anim().Add("$5 A Asmile");
  w.anim().Add("$8 A");
  w.Ticks(2);
  EXPECT_TRUE(w.Obj("Face4").activeSelf());
  EXPECT_EQ(Save::Instance().sv.FlookAt(4), "smile");
  EXPECT_EQ(w.Obj("Talk").text()->text, "Aoi");
  EXPECT_TRUE(w.Obj("TalkWaku").activeSelf());
  // A curtain command hides the skip button.
  w.Obj("BtnSkip").setActive(true);
  w.anim().Add("$22 1");
  w.Frame();
  EXPECT_FALSE(w.Obj("BtnSkip").activeSelf());
}

}  // namespace
