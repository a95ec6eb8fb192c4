// The save and load screens on the built-in menu: where the panel sits whatever page was open
// before, each part's label and colour, the ranking of the newest saves past empty slots with a
// stale time, and a pressed full slot on the load screen taking the panel away before the curtain.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MenuScene.h"
#include "stage/AnimEngine.h"

namespace {

using menutest::FillSlot;
using menutest::json;
using menutest::MenuScene;

// 2026-03-05 23:07 UTC in 100 ns ticks since 0001-01-01, and later saves a minute apart.
constexpr std::int64_t kMarch5 = 621355968000000000LL + 1772752020LL * 10000000LL;
constexpr std::int64_t kMinute = 60LL * 10000000LL;

TEST(SlotScreen, SitsAtItsOwnPlaceWhateverPageWasOpenBefore) {
  for (const int arg : {0, 1}) {
    SCOPED_TRACE(arg ? "load screen" : "save screen");
    MenuScene s("Game");
    // The game's menu first, which places the panel by its own height.
    s.box().OpenMenu(1);
    s.Idle();
    ASSERT_NE(s.box().MenuPanel->rect.anchoredPosition, (plat::Vec2{0, 400}));
    s.box().OpenSave(arg);
    s.Idle();
    EXPECT_EQ(s.Page(), arg ? 10 : 7);
    EXPECT_EQ(s.box().MenuPanel->rect.anchoredPosition, (plat::Vec2{0, 400}));
    EXPECT_EQ(s.box().CloseBtn->rect.anchoredPosition, (plat::Vec2{298, 420}));
    EXPECT_TRUE(s.Shown("MenuPanel"));
    EXPECT_TRUE(s.Shown("CloseBtn"));
  }
}

TEST(SlotScreen, EachPartHasItsLabelAndColour) {
  // Seasons 0 and 1 are the two parts; every other season is the afterword.
  const struct {
    int season;
    const char* label;
  } cases[] = {
      {0, "<size=28><color=navy>第一部</color></size> S"},
      {1, "<size=28><color=green>第二部</color></size> S"},
      {2, "<size=28><color=purple>あとがき</color></size> S"},
      {7, "<size=28><color=purple>あとがき</color></size> S"},
  };
  for (const auto& c : cases) {
    MenuScene s("Game", [&](MenuScene&, Save& save) { FillSlot(save, 4, "S", kMarch5, c.season); });
    s.box().OpenSave(0);
    s.Idle();
    // After the head page's texts, per box its number and its label over its save time.
    const json texts = s.Menu()["texts"];
    const auto number = std::find(texts.begin(), texts.end(), "5");
    ASSERT_LT(number + 1, texts.end());
    const std::string text = *(number + 1);
    EXPECT_EQ(text.substr(0, text.find('\n')), c.label) << "season " << c.season;
    EXPECT_NE(text.find("\n<size=18><color=grey>"), std::string::npos) << text;
  }
}

TEST(SlotScreen, AnEmptySlotWithAStaleTimeTakesNoPlaceAmongTheNewest) {
  // Slot 0 is empty but still holds a time newer than every save: it counts as never saved.
  MenuScene s("Game", [](MenuScene&, Save& save) {
    FillSlot(save, 3, "S3", kMarch5);
    FillSlot(save, 7, "S7", kMarch5 - kMinute);
    FillSlot(save, 1, "S1", kMarch5 - 2 * kMinute);
    FillSlot(save, 5, "S5", kMarch5 - 3 * kMinute);
    save.UnitsDt[0].DateTime = kMarch5 + 100 * kMinute;
  });
  s.box().OpenSave(0);
  s.Idle();
  EXPECT_EQ(s.Menu()["badges"], json({"", "Common/parts/SvOr2", "", "Common/parts/SvOr0", "", "",
                                      "", "Common/parts/SvOr1", "", ""}));
  EXPECT_EQ(Save::Instance().UnitsDt[0].DateTime, 0);
}

TEST(SlotScreen, AFullSlotOnTheLoadScreenTakesThePanelAwayBeforeTheCurtainFalls) {
  MenuScene s("Title", [](MenuScene&, Save& save) { FillSlot(save, 6, "S6", kMarch5); });
  s.box().OpenSave(1);
  s.Idle();
  ASSERT_EQ(s.Page(), 10);
  AnimEngine& anim = *s.common().Anim;
  const std::size_t before = anim.cmd.size();
  // The slot box's press and release, as a short tap gives them.
  s.box().SaveMdown(6);
  s.box().SaveMup();
  EXPECT_FALSE(s.Shown("MenuPanel"));
  EXPECT_FALSE(s.Shown("CloseBtn"));
  EXPECT_EQ(std::vector<std::string>(anim.cmd.begin() + static_cast<std::ptrdiff_t>(before),
                                     anim.cmd.end()),
            (std::vector<std::string>{"$22 3", "#30", "$23 1"}));
  EXPECT_EQ(Save::Instance().ExecScn, 6);
}

}  // namespace
