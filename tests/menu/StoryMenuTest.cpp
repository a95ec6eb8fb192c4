// The story folders' menu files (one per language of the demo, and the test story's): lint finds
// nothing in them, and their pages offer what the game needs: every page the system opens, every
// menu action, every marker. The demo's pages ask before what cannot be undone, label their
// buttons in their own language and give every slot marker a place where it is read.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "menu/MenuDef.h"
#include "tools/Lint.h"

namespace {

/// A story folder by its path from the top of the tree.
std::string StoryDir(const std::string& folder) {
  return std::string(KS_TEST_DATA_DIR) + "/../../" + folder;
}

MenuDef ReadStoryMenu(const std::string& lang) {
  std::ifstream in(StoryDir(lang) + "/KPW_menu.txt", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return MenuDef::Parse(text.str());
}

class StoryMenu : public testing::TestWithParam<std::string> {};

TEST_P(StoryMenu, LintFindsNothingInIt) {
  for (const LintFinding& f : LintResources(StoryDir(GetParam())))
    EXPECT_EQ(f.file.find("KPW_menu"), std::string::npos) << FormatFinding(f);
}

TEST_P(StoryMenu, OffersEveryActionAndMarkerOnThePagesItsScenesReach) {
  const MenuDef def = ReadStoryMenu(GetParam());
  MenuContext title, early, late;
  title.titleScene = true;
  late.partTwoDone = true;
  std::set<int> actions;
  bool okCancel = false;
  for (MenuContext context : {title, early, late}) {
    context.ios = true;
    for (const auto& [num, built] : def.BuildReachable(context)) {
      EXPECT_TRUE(built.issues.empty()) << "page " << num;
      EXPECT_FALSE(built.items.empty()) << "page " << num;
      for (const MenuItem& item : built.items) {
        if (item.kind == MenuItem::Kind::Button) actions.insert(item.action);
        okCancel |= item.kind == MenuItem::Kind::OkCancel;
      }
    }
  }
  if (okCancel) actions.insert(9);  // the OK of an OK/Cancel pair
  for (int action : {0, 1, 3, 4, 5, 8, 9, 10, 12, 13, 14, 15, 17, 20, 21, 22, 23, 24, 30, 31, 32})
    EXPECT_EQ(actions.count(action), 1u) << "action " << action;

  std::string values;
  for (const auto& line : def.Menu)
    if (line) values += line->value + "\n";
  for (const char* marker : {"[4 1]", "[4 2]", "[13]", "[14", "[N]"})
    EXPECT_NE(values.find(marker), std::string::npos) << marker;

  // iOS adds a row and a button to the title's menu; a finished part two gives the game's menu
  // another ending; the title's menu takes its continuation to a line it can reach with one digit.
  MenuContext android = title;
  title.ios = true;
  EXPECT_GT(def.Build(0, title).items.size(), def.Build(0, android).items.size() + 1);
  EXPECT_NE(def.Build(1, late).height, def.Build(1, early).height);
  EXPECT_NE(def.Build(0, title).height, def.Build(0, early).height);
  for (int line = *def.InArr[0]; line < 10; ++line)
    if (def.Menu[line] && def.Menu[line]->type == 7) return;
  ADD_FAILURE() << "page 0 has no type-7 line before line 10";
}

// What the player of each language reads on the demo's pages.
struct Demo {
  const char* folder;
  bool secondSpace;    ///< The language puts a space between the slot's name and the sentence.
  const char* slots;   ///< How the language page's question names the save slots ...
  const char* locked;  ///< ... and the locked ones.
};

void PrintTo(const Demo& demo, std::ostream* os) { *os << demo.folder; }

class DemoMenu : public testing::TestWithParam<Demo> {};

TEST_P(DemoMenu, ActionsThatCannotBeUndoneAreAskedFirst) {
  const MenuDef def = ReadStoryMenu(GetParam().folder);
  std::set<int> systemPages, asked;
  for (const SystemPage& page : kSystemPages) systemPages.insert(page.page);
  MenuContext title, early, late;
  title.titleScene = true;
  late.partTwoDone = true;
  for (MenuContext context : {title, early, late}) {
    context.ios = true;
    for (const auto& [num, built] : def.BuildReachable(context)) {
      std::string texts;
      bool cancel = false;
      for (const MenuItem& item : built.items) {
        texts += item.text + "\n";
        cancel |= item.kind == MenuItem::Kind::Button && item.action == 0;
      }
      for (const MenuItem& item : built.items) {
        const int a = item.action;
        if (item.kind != MenuItem::Kind::Button || (a != 12 && a != 13 && (a < 30 || a > 32)))
          continue;
        asked.insert(a);
        // Only a question page, reached by a button, carries the action, next to a Cancel.
        EXPECT_EQ(systemPages.count(num), 0u) << "page " << num << " acts at once: " << a;
        EXPECT_TRUE(cancel) << "page " << num;
        if (a >= 30) {
          EXPECT_NE(texts.find(GetParam().slots), std::string::npos) << "page " << num;
          EXPECT_NE(texts.find(GetParam().locked), std::string::npos) << "page " << num;
        }
      }
    }
  }
  EXPECT_EQ(asked, (std::set<int>{12, 13, 30, 31, 32}));
}

TEST_P(DemoMenu, ButtonsAreInThePagesLanguage) {
  // The OK/Cancel pair of a type-9 line takes its labels from the template, which is English.
  const MenuDef def = ReadStoryMenu(GetParam().folder);
  for (std::size_t line = 1; line < def.Menu.size(); ++line)
    if (def.Menu[line] && def.Menu[line]->type == 9) {
      EXPECT_NE(def.Menu[line]->value, "2") << "line " << line + 1;
    }
}

TEST_P(DemoMenu, EverySlotMarkerBecomesTheSlotsName) {
  const MenuDef def = ReadStoryMenu(GetParam().folder);
  MenuContext context;
  context.slotName = "NAME";
  int markers = 0;
  for (std::size_t line = 1; line < def.Menu.size(); ++line) {
    if (!def.Menu[line] || def.Menu[line]->value.find("[4 ") == std::string::npos) continue;
    ++markers;
    const std::string& value = def.Menu[line]->value;
    const std::string shown = *ApplyTextMarkers(value, context);
    EXPECT_EQ(def.Menu[line]->type, 4) << "line " << line + 1;
    EXPECT_EQ(shown.find("[4 "), std::string::npos) << "line " << line + 1 << ": " << shown;
    // The marker takes the character after "]" with it: a space to spare, and in a language
    // that spaces its words a second one that stays.
    EXPECT_EQ(value.substr(5, 1), " ") << "line " << line + 1;
    const std::string rest = value.substr(6);
    EXPECT_TRUE(shown.ends_with(rest)) << "line " << line + 1 << ": " << shown;
    if (GetParam().secondSpace) {
      EXPECT_TRUE(rest.starts_with(" ")) << "line " << line + 1;
    }
  }
  EXPECT_EQ(markers, 6);
}

INSTANTIATE_TEST_SUITE_P(Languages, DemoMenu,
                         testing::Values(Demo{"story/jp", false, "セーブ枠", "ロック"},
                                         Demo{"story/en", true, "save slot", "locked"},
                                         Demo{"story/th", true, "ช่องเซฟ", "ล็อก"}),
                         [](const auto& info) { return std::string(info.param.folder + 6); });

// The demo's three languages, and the test story, which the menu tests play.
INSTANTIATE_TEST_SUITE_P(Stories, StoryMenu,
                         testing::Values("story/jp", "story/en", "story/th", "tests/data/story"));

}  // namespace
