// The story folders' menu files (one per language of the demo, and the test story's): lint finds
// nothing in them, and their pages offer what the game needs: every page the system opens, every
// menu action, every marker.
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

TEST_P(StoryMenu, OffersEveryActionAndMarkerOnThePagesTheSystemOpens) {
  const MenuDef def = ReadStoryMenu(GetParam());
  MenuContext title, early, late;
  title.titleScene = true;
  late.partTwoDone = true;
  std::set<int> actions;
  bool okCancel = false;
  for (const SystemPage& page : kSystemPages)
    for (MenuContext context : {title, early, late}) {
      if (context.titleScene ? !page.title : !page.game) continue;
      context.ios = true;
      const MenuPage built = def.Build(page.page, context);
      EXPECT_TRUE(built.issues.empty()) << "page " << page.page;
      EXPECT_FALSE(built.items.empty()) << "page " << page.page;
      for (const MenuItem& item : built.items) {
        if (item.kind == MenuItem::Kind::Button) actions.insert(item.action);
        okCancel |= item.kind == MenuItem::Kind::OkCancel;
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

// The demo's three languages, and the test story, which the menu tests play.
INSTANTIATE_TEST_SUITE_P(Stories, StoryMenu,
                         testing::Values("story/jp", "story/en", "story/th", "tests/data/story"));

}  // namespace
