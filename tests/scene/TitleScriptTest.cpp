// The title scene on its built-in layout: the opening, taps, the six choices with their dark
// rules, what each choice hands over and queues, and the menu over the title.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "menu/MenuBox.h"
#include "persist/Save.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "scenario/GString.h"
#include "scene/Common.h"
#include "scene/TitleScript.h"
#include "stage/AnimEngine.h"
#include "tests/common/LogCapture.h"
#include "tests/scene/AssetWorld.h"

namespace {

using Strings = std::vector<std::string>;

// Loading the scene and running one frame in the constructor leaves each test at the start of the
// opening. Tests then move on by Settle(), Tap() and Press(), and read the result from the live
// scene objects.
class Title : public AssetWorld {
 public:
  /// The built-in title scene; `prepare` changes the system data before the scene starts.
  explicit Title(const std::function<void(Save&)>& prepare = {}) {
    // The system data and the label table must exist before the scene loads, since the title reads
    // them. `prepare` runs in between, so the scene starts from its changes. Rebuilding the label
    // table here also undoes edits a previous test made to it.
    Save& save = Save::Create(*store);
    if (prepare) prepare(save);
    GString::Create(*resources.load("Common/GStrings", plat::ResourceKind::Text));
    // Taken just before the load, so Errors() counts what the scene logs while loading and
    // running, not what earlier tests logged.
    errors_ = plat::loggedErrorCount();
    // A gtest ASSERT cannot be used in a constructor, so a missing layout ends the test by an
    // exception.
    if (!world.loadSceneNow("Title")) throw std::runtime_error("no Title layout");
    Frame();
  }

  // Looked up on every call rather than kept, because a scene change replaces the objects. The
  // accessors below all go through it.
  Common& common() const { return *world.find("Main Camera")->behaviour<Common>(); }
  TitleScript& title() const { return *common().TitleScript; }
  AnimEngine& anim() const { return *common().Anim; }
  MenuBox& menu() const { return *common().MenuBox; }
  int Errors() const { return plat::loggedErrorCount() - errors_; }

  /// One frame of one stage tick.
  void Frame() {
    world.runFrame(Common::IntervalSec, input);
    // A press lasts one frame; without this, every later frame would count as another tap.
    input.pointerDown = false;
  }
  /// A press in the lower left corner, where no control lies.
  void Tap() {
    input.pointerPosition = {4, 4};
    input.pointerDown = true;
    Frame();
  }
  /// Frames until the stage command queue has run out or the scene changed (at most 500 ticks).
  void Settle() {
    // The scene name is tested before common(), so the title's driver is no longer asked once
    // another scene is loaded. Reaching the limit reports nothing here: the caller's next
    // expectation has to notice.
    for (int i = 0; i < 500 && world.sceneName() == "Title" && !common().idle(); ++i) Frame();
  }
  // TitleSelDisp is set during the opening as well as with the choices, so a false value alone
  // rules out both; the objects then rule out an open menu.
  bool Waiting() const {
    return !title().TitleSelDisp && Obj("TouchScreen").activeSelf() &&
           Obj("KPW_Title").activeSelf() && Obj("BtnMenu").activeSelf();
  }
  /// The choice buttons: their labels, "#" in front of the dark ones.
  Strings Choices() const {
    Strings labels;
    // Darkness is read from the button's object name, not its text. Press() compares the bare
    // text, so "#つづきから" is pressed as "つづきから".
    for (plat::SceneObject* button : common().SelList)
      labels.push_back((button->name() == "BtnSelDark" ? "#" : "") +
                       button->firstTextInChildren()->text);
    return labels;
  }
  /// Presses the choice button with label `label`.
  void Press(const std::string& label) {
    for (plat::SceneObject* button : common().SelList)
      if (button->firstTextInChildren()->text == label) {
        // Return at once: the click can empty SelList, which would invalidate the iterator of this
        // loop.
        button->button()->click();
        return;
      }
    ADD_FAILURE() << "no choice " << label;
  }
  /// The stage commands queued after the first `from`.
  Strings Queued(std::size_t from) const {
    // `from` must not exceed the queue's size; callers take the size just before the press.
    return Strings(anim().cmd.begin() + static_cast<std::ptrdiff_t>(from), anim().cmd.end());
  }

 private:
  int errors_ = 0;
};

const Strings kAllDark{"まえがき", "第一部", "第二部", "#つづきから", "メイキング", "#あとがき"};

TEST(TitleScene, TheOpeningIgnoresTapsAndEndsWaitingForOne) {
  Title t;
  EXPECT_EQ(t.Queued(0), (Strings{"$22 1", "#30", "$22 0", "#10", "$22 9"}));
  EXPECT_TRUE(t.Obj("Curtain").activeSelf());
  EXPECT_FALSE(t.Obj("KPW_Title").activeSelf());
  EXPECT_FALSE(t.Obj("BtnMenu").activeSelf());
  EXPECT_FALSE(t.common().idle()) << "the opening counts as busy";
  // Each tap runs one tick, so these cover the first 20 ticks of the opening.
  for (int i = 0; i < 20; ++i) t.Tap();  // before "$22 9" has run
  EXPECT_TRUE(t.common().SelList.empty());
  EXPECT_TRUE(t.title().TitleSelDisp);
  t.Settle();
  EXPECT_TRUE(t.Waiting());
  EXPECT_FALSE(t.Obj("Curtain").activeSelf());
  EXPECT_EQ(t.Errors(), 0);
}

TEST(TitleScene, ATapOffersSixChoicesWithTheirDarkRules) {
  struct Case {
    bool slotFull;
    int progress;
    Strings choices;
  };
  // The two rules are independent: a full slot lights only "つづきから", and progress lights only
  // "あとがき". Sc1End is not yet enough for the latter, Sc2End is.
  const Case cases[] = {
      {false, 0, kAllDark},
      {true,
       Save::Sc1End,
       {"まえがき", "第一部", "第二部", "つづきから", "メイキング", "#あとがき"}},
      {false,
       Save::Sc2End,
       {"まえがき", "第一部", "第二部", "#つづきから", "メイキング", "あとがき"}},
  };
  for (const Case& c : cases) {
    Title t([&](Save& save) {
      // A name is all that marks a slot as full here, and one slot is enough.
      if (c.slotFull) save.UnitsDt[7].SaveName = "slot 8";
      save.SysVar[Save::Progress] = c.progress;
    });
    t.Settle();
    t.Tap();
    EXPECT_EQ(t.Choices(), c.choices) << c.progress;
    EXPECT_FALSE(t.Waiting());
    EXPECT_FALSE(t.Obj("TouchScreen").activeSelf());
    EXPECT_TRUE(t.Obj("BtnMenu").activeSelf()) << "the menu button stays with the choices";
    t.Tap();
    EXPECT_EQ(t.Choices().size(), 6u) << "taps are ignored while the choices show";
  }
}

TEST(TitleScene, EachChoiceHandsOverItsPartAndQueuesTheCurtainAndTheScene) {
  struct Case {
    const char* label;
    int execScn;
    Strings queued;
  };
  const Case cases[] = {
      {"まえがき", -1, {"$22 3", "#30", "$23 2"}}, {"第一部", -1, {"$22 3", "#30", "$23 1"}},
      {"第二部", -2, {"$22 3", "#30", "$23 1"}},   {"メイキング", 1, {"$22 3", "#30", "$23 2"}},
      {"あとがき", -3, {"$22 3", "#30", "$23 1"}},
  };
  for (const Case& c : cases) {
    Title t([](Save& save) {
      // 7 matches no expected value, so a choice that fails to write its own is caught. Progress
      // is at Sc2End because a dark "あとがき" would open a menu page instead.
      save.ExecScn = 7;
      save.SysVar[Save::Progress] = Save::Sc2End;
    });
    t.Settle();
    t.Tap();
    const std::size_t before = t.anim().cmd.size();
    t.Press(c.label);
    EXPECT_EQ(Save::Instance().ExecScn, c.execScn) << c.label;
    EXPECT_EQ(t.Queued(before), c.queued) << c.label;
    EXPECT_TRUE(t.common().SelList.empty());
    EXPECT_FALSE(t.Obj("BtnMenu").activeSelf());
    t.Settle();
    // The last queued command decides the scene: "第二部" queues "$23 1" and ends in "Game", "まえがき"
    // queues "$23 2" and ends in "ShowMaking".
    EXPECT_EQ(t.world.sceneName(), c.queued.back() == "$23 1" ? "Game" : "ShowMaking");
  }
}

TEST(TitleScene, DarkChoicesOpenTheirMenuPagesAndLeaveTheHandOverValue) {
  // No slot is filled and progress is untouched, so both choices are dark.
  for (auto [label, page] : {std::pair{"つづきから", 27}, {"あとがき", 28}}) {
    Title t([](Save& save) { save.ExecScn = 4; });
    t.Settle();
    t.Tap();
    const std::size_t before = t.anim().cmd.size();
    t.Press(label);
    EXPECT_EQ(t.menu().LastNum, page) << label;
    EXPECT_TRUE(t.Obj("MenuPanel").activeSelf());
    EXPECT_EQ(Save::Instance().ExecScn, 4);
    // Nothing queued means no curtain and no scene change: the title stays underneath the page.
    EXPECT_EQ(t.anim().cmd.size(), before);
    // Closing the page returns to the waiting title.
    t.menu().Click(0);
    EXPECT_TRUE(t.Waiting()) << label;
    EXPECT_FALSE(t.Obj("MenuPanel").activeSelf());
  }
}

TEST(TitleScene, WithAFullSlotTheLoadChoiceOpensTheLoadScreenAndClosingItWaitsAgain) {
  // The same label that opens page 27 with empty slots now leads to page 10.
  Title t([](Save& save) { save.UnitsDt[2].SaveName = "slot 3"; });
  t.Settle();
  t.Tap();
  t.Press("つづきから");
  EXPECT_EQ(t.menu().LastNum, 10) << "the load screen's head page";
  EXPECT_TRUE(t.Obj("MenuPanel").activeSelf());
  t.common().CloseMenuPanel();
  EXPECT_TRUE(t.Waiting());
  t.Tap();
  EXPECT_EQ(t.Choices().size(), 6u);
}

TEST(TitleScene, TheMenuButtonDuringTheChoicesDestroysThemAndClosingTheMenuWaitsAgain) {
  Title t;
  t.Settle();
  t.Tap();
  ASSERT_EQ(t.Choices().size(), 6u);
  t.Obj("BtnMenu").button()->click();
  EXPECT_TRUE(t.common().SelList.empty());
  EXPECT_EQ(t.menu().LastNum, 0);
  EXPECT_TRUE(t.Obj("MenuPanel").activeSelf());
  EXPECT_FALSE(t.Obj("TouchScreen").activeSelf());
  t.Tap();
  EXPECT_TRUE(t.common().SelList.empty()) << "taps are ignored while the menu shows";
  t.menu().Click(0);
  EXPECT_TRUE(t.Waiting());
  t.Frame();  // the destroyed buttons are freed
  t.Tap();
  EXPECT_EQ(t.Choices(), kAllDark);
}

TEST(TitleScene, ClearingTheFlagsOrEmptyingTheSlotsFromTheMenuWaitsForATapAgain) {
  // Actions 12 and 13 close the page themselves: the title has to come back with them.
  for (const int action : {12, 13}) {
    SCOPED_TRACE(action);
    Title t([](Save& save) { save.UnitsDt[2].SaveName = "slot 3"; });
    t.Settle();
    // Opened straight from the waiting title, with no choices on screen, unlike the test above.
    t.Obj("BtnMenu").button()->click();
    ASSERT_TRUE(t.Obj("MenuPanel").activeSelf());
    ASSERT_FALSE(t.Waiting());
    t.menu().Click(action);
    EXPECT_FALSE(t.Obj("MenuPanel").activeSelf());
    EXPECT_TRUE(t.Waiting());
    t.Tap();
    // Action 13 empties the slots, so the load choice turns dark again; action 12 leaves "slot 3",
    // and the choice stays lit.
    EXPECT_EQ(t.Choices(), action == 13 ? kAllDark
                                        : (Strings{"まえがき", "第一部", "第二部", "つづきから",
                                                   "メイキング", "#あとがき"}));
  }
}

TEST(TitleScene, AMissingLabelLeavesOutItsChoiceAndTheOthersKeepTheirNumbers) {
  LogCapture log;
  Title t;
  // Erased after construction, which rebuilds the table, and before the tap that builds the
  // choices.
  GString::GetInstance().Labels.erase("TITLE_SEL1");
  t.Settle();
  t.Tap();
  EXPECT_EQ(log.errors(), Strings{"TitleScript: no label \"TITLE_SEL1\"; its choice is left out"});
  EXPECT_EQ(t.Choices(), (Strings{"まえがき", "第二部", "#つづきから", "メイキング", "#あとがき"}));
  t.Press("第二部");
  // "第二部" has moved up to second place but still hands over -2: the number belongs to the label,
  // not to the position.
  EXPECT_EQ(Save::Instance().ExecScn, -2);
}

TEST(TitleScene, AChoiceNumberOutsideTheTableIsLoggedAndTheTitleWaitsAgain) {
  LogCapture log;
  Title t;
  // The part after "&" is the choice's number and is not shown, so the button is still found as
  // "第二部".
  GString::GetInstance().Labels["TITLE_SEL2"] = "第二部&7";
  t.Settle();
  t.Tap();
  const std::size_t before = t.anim().cmd.size();
  t.Press("第二部");
  // An exact match, so building the choices logged nothing: the number is only looked up on the
  // press.
  EXPECT_EQ(log.errors(), Strings{"TitleScript: no title choice has the number 7"});
  EXPECT_EQ(t.anim().cmd.size(), before);
  EXPECT_TRUE(t.Waiting());
  t.Tap();
  EXPECT_EQ(t.Choices().size(), 6u);
}

TEST(TitleScene, TheFlashWithNoFlashingLogoDoesNothing) {
  Title t;
  t.Settle();
  // Queued after the opening has finished, when the title is already waiting.
  for (const char* command : {"$22 5", "$22 8"}) t.anim().Add(command);
  t.Settle();
  EXPECT_EQ(t.Errors(), 0);
  EXPECT_TRUE(t.Waiting());
}

}  // namespace
