// Live reload: the scenario file of the part on screen changes while the game plays it, and the
// game goes on at its line with the stage as it stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "persist/Save.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Sound.h"
#include "platform/World.h"
#include "scenario/GString.h"
#include "scenario/ScnFile.h"
#include "scene/StoryReload.h"
#include "tests/scene/StageWorld.h"
#include "tools/ScnPacker.h"

namespace {

/// A part's file packed in front of the resources, as a story folder's source is.
void PutPart(StageWorld& w, int fileNumber, const std::string& text) {
  std::string error;
  const std::optional<PackedScn> packed = PackScn(text, fileNumber, error);
  ASSERT_TRUE(packed) << error;
  const std::string source = "scn" + std::to_string(fileNumber) + ".txt";
  w.resources.putFile(ScnResourceName(fileNumber), packed->scnC, source);
  w.resources.putFile(ScnLnumResourceName(fileNumber), packed->scnLnum, source);
}

/// Frames until the next-line button shows; false when it never does.
bool UntilTap(StageWorld& w) {
  for (int k = 0; k < 5000; ++k) {
    if (w.Obj("NxtBtn").activeSelf()) return true;
    w.Frame();
  }
  return false;
}

TEST(Reload, GoesOnAtTheLineOnScreenOnceTheGameWaitsForATap) {
  StageWorld w;
  PutPart(w, 1, "1\t1,Room,room1\n4\tA\tone\n4\tA\t[2 0 = +1]two\n9\t4\n");
  SvUnit& sv = ::Save::Instance().sv;
  ASSERT_TRUE(w.scn().ReadScenario(0));
  w.scn().ScnStart();
  ASSERT_TRUE(UntilTap(w));
  w.Press();
  ASSERT_TRUE(UntilTap(w));
  EXPECT_EQ(w.Serifu(), "two");
  EXPECT_EQ(sv.Parms[0], 1);

  // A reload writes nothing to the store: not the read flags, not the system record.
  const plat::KeyValueStore& store = ::Save::Instance().Prefs();
  const std::string flags = store.get(::Save::SkipKey), system = store.get(::Save::SystemKey);

  // While the game does not wait for a tap (a choice, the menu, a skip), the reload waits.
  PutPart(w, 1, "1\t1,Room,room1\n4\tA\tone\n4\tA\t[2 0 = +1]deux\n9\t4\n");
  w.game().ClickMenuBefore();
  EXPECT_FALSE(w.game().Reload());
  w.game().CloseMenuAfter();
  ASSERT_TRUE(w.game().Reload());
  ASSERT_TRUE(UntilTap(w));
  EXPECT_EQ(w.Serifu(), "deux");
  EXPECT_EQ(sv.Ln, 3);
  EXPECT_EQ(sv.Parms[0], 1);  // The line's token is not counted twice.

  // A shorter file: its last line that waits for a tap.
  PutPart(w, 1, "1\t1,Room,room1\n4\tA\tone\n");
  ASSERT_TRUE(w.game().Reload());
  ASSERT_TRUE(UntilTap(w));
  EXPECT_EQ(w.Serifu(), "one");
  EXPECT_EQ(sv.Ln, 2);

  // A malformed line on screen: reported with the source's line; the game stays.
  const int errors = plat::loggedErrorCount();
  PutPart(w, 1, "1\t1,Room,room1\n4A\tone\n");
  EXPECT_TRUE(w.game().Reload());
  EXPECT_EQ(plat::loggedErrorCount(), errors + 1);
  EXPECT_TRUE(w.Obj("NxtBtn").activeSelf());
  EXPECT_EQ(w.Serifu(), "one");
  EXPECT_EQ(store.get(::Save::SkipKey), flags);
  EXPECT_EQ(store.get(::Save::SystemKey), system);
}

TEST(Reload, GoesOnFromTheLineTheGameHaltedAtOnceItIsFixed) {
  StageWorld w;
  const std::string opening = "1\t1,Room,room1\n3\tAsmile\t2&Bcalm\n4\tA\tready?\n";
  PutPart(w, 1, opening + "6\tyes&4#no&99\n4\tA\tyes\n9\t4\n");
  SvUnit& sv = ::Save::Instance().sv;
  ASSERT_TRUE(w.scn().ReadScenario(0));
  w.scn().ScnStart();
  ASSERT_TRUE(UntilTap(w));
  int halts = 0;  // the errors that name the choice's target
  plat::setLogObserver([&](plat::LogLevel, std::string_view line) {
    halts += line.find("leads to line index") != std::string_view::npos;
  });
  const std::shared_ptr<void> unobserve(nullptr, [](void*) { plat::setLogObserver({}); });
  w.Press();  // the choice leads outside the file: play halts there
  EXPECT_EQ(halts, 1);
  ASSERT_TRUE(w.common().SelList.empty());
  EXPECT_TRUE(w.game().Halted());

  // Still broken: the game halts at the line again.
  PutPart(w, 1, opening + "6\tyes&4#no&98\n4\tA\tyes\n9\t4\n");
  w.common().ClickMenuBtn();
  EXPECT_FALSE(w.game().Reload());  // not while the menu is open
  w.common().CloseMenuPanel();
  ASSERT_TRUE(w.game().Reload());
  for (int k = 0; k < 500; ++k) w.Frame();
  EXPECT_EQ(halts, 2);
  EXPECT_TRUE(w.game().Halted());

  // Fixed: the choice comes up with the faces of the record around it.
  PutPart(w, 1, opening + "6\tyes&4#no&5\n4\tA\tyes\n9\t4\n");
  ASSERT_TRUE(w.game().Reload());
  for (int k = 0; k < 500 && w.common().SelList.empty(); ++k) w.Frame();
  EXPECT_EQ(w.common().SelList.size(), 2u);
  EXPECT_FALSE(w.game().Halted());
  EXPECT_EQ(sv.Ln, 4);
  EXPECT_EQ(sv.FaceAt(1), "A");
  EXPECT_EQ(sv.FaceAt(2), "B");
  EXPECT_TRUE(w.Obj("Face1").activeSelf());
  EXPECT_TRUE(w.Obj("Face2").activeSelf());
  EXPECT_EQ(halts, 2);
}

TEST(Reload, AHaltedTextGoesOnWithTheParametersFromBeforeItsTokens) {
  StageWorld w;
  PutPart(w, 1, "4\tA\t[2 0 = +1]ab[x]\n9\t4\n");
  SvUnit& sv = ::Save::Instance().sv;
  ASSERT_TRUE(w.scn().ReadScenario(0));
  w.scn().ScnStart();  // the token [x] is no number: the text halts after "ab"
  EXPECT_TRUE(w.game().Halted());
  EXPECT_EQ(sv.Parms[0], 1);
  EXPECT_FALSE(w.game().Reload());  // "ab" is still being revealed
  for (int k = 0; k < 10; ++k) w.Frame();
  PutPart(w, 1, "4\tA\t[2 0 = +1]abc\n9\t4\n");
  ASSERT_TRUE(w.game().Reload());
  ASSERT_TRUE(UntilTap(w));
  EXPECT_EQ(w.Serifu(), "abc");
  EXPECT_EQ(sv.Parms[0], 1);
}

TEST(Reload, AHaltedFileSwitchGoesOnFromItsLineInItsOwnFile) {
  StageWorld w;
  PutPart(w, 1, "4\tA\tone\n10\t1\t7\n");
  PutPart(w, 2, "4\tA\ttwo\n9\t4\n");
  SvUnit& sv = ::Save::Instance().sv;
  ASSERT_TRUE(w.scn().ReadScenario(0));
  w.scn().ScnStart();
  ASSERT_TRUE(UntilTap(w));
  w.Press();  // part two has no line index 7
  EXPECT_TRUE(w.game().Halted());
  EXPECT_EQ(sv.Season, 1);  // part two was read
  PutPart(w, 1, "4\tA\tone\n10\t1\t0\n");
  // The file switch played again does not store the read flags.
  ::Save& save = ::Save::Instance();
  save.Skip = {SkipFlag::FromText("0\n1\n9999\n", "scn1_lnum"), SkipFlag(), SkipFlag()};
  w.store->set(::Save::SkipKey, "as stored");
  ASSERT_TRUE(w.game().Reload());
  ASSERT_TRUE(UntilTap(w));
  EXPECT_EQ(w.Serifu(), "two");
  EXPECT_EQ(sv.Season, 1);
  EXPECT_EQ(sv.Ln, 1);
  EXPECT_EQ(w.store->get(::Save::SkipKey), "as stored");
}

/// The stage commands queued now that begin with one of `opcodes` ("$22 ").
std::vector<std::string> Queued(StageWorld& w, std::initializer_list<const char*> opcodes) {
  std::vector<std::string> found;
  for (const std::string& c : w.anim().cmd)
    for (const char* op : opcodes)
      if (c.starts_with(op)) found.push_back(c);
  return found;
}

/// Plays part one from its first line to the line that waits after `taps` taps.
void PlayTo(StageWorld& w, int taps) {
  ASSERT_TRUE(w.scn().ReadScenario(0));
  w.scn().ScnStart();
  ASSERT_TRUE(UntilTap(w));
  for (int k = 0; k < taps; ++k) {
    w.Press();
    ASSERT_TRUE(UntilTap(w));
  }
}

const std::string kOpening = "1\t1,Room,room1\n4\t_\tone\n";

TEST(Reload, TheEditedLineOnScreenIsRevealedAgainOnTheSameStage) {
  StageWorld w;
  SvUnit& sv = ::Save::Instance().sv;
  PutPart(w, 1, kOpening + "3\t1&AstL.Ae1.Am1[33]\n4\tA\ttwo\n9\t4\n");
  PlayTo(w, 1);
  ASSERT_EQ(w.Serifu(), "two");
  const plat::SceneObject& face = w.Obj("Face1");
  const plat::Vec2 home = face.rect.anchoredPosition;

  // The text, a face and the background of the line on screen: only that line plays again, so
  // no curtain, title card, scene change or entrance is queued, and the face stays where it is.
  PutPart(w, 1, kOpening + "3\t1&AstL.Ae1.Am1[33]\n4\tA\t[5 A AstL.Ae3.Am2][20 room2]deux\n9\t4\n");
  ASSERT_TRUE(w.game().Reload());
  EXPECT_FALSE(w.Obj("NxtBtn").activeSelf());
  EXPECT_EQ(Queued(w, {"$21", "$22", "$23", "$6 ", "$42"}), std::vector<std::string>{});
  ASSERT_TRUE(UntilTap(w));
  EXPECT_EQ(w.Serifu(), "deux");
  EXPECT_EQ(sv.Ln, 4);
  EXPECT_EQ(sv.FaceAt(1) + sv.FlookAt(1), "AstL.Ae3.Am2");
  EXPECT_EQ(w.Obj("Face1e").image()->picture, "lumoxImg/Ae3");
  EXPECT_EQ(w.Obj("Face1m").image()->picture, "lumoxImg/Am2");
  EXPECT_EQ(sv.Bg.BgName, "room2");
  EXPECT_EQ(w.anim().Bg->image()->picture, "lumoxImg/bg/room2");
  EXPECT_TRUE(face.activeSelf());
  EXPECT_EQ(face.rect.anchoredPosition, home);

  // The face line that led into the line: placed again as it reads now, without its entrance;
  // the line's own expression comes after it again. A second edit of it shows as well.
  for (const char* look : {"AstL.Ae4.Am4", "AstL.Ae2.Am1"}) {
    PutPart(w, 1, kOpening + "3\t1&" + look + "[33]\n4\tA\t[20 room2]deux\n9\t4\n");
    ASSERT_TRUE(w.game().Reload()) << look;
    EXPECT_EQ(sv.FaceAt(1) + sv.FlookAt(1), look);
    EXPECT_EQ(face.rect.anchoredPosition, home) << look;
    EXPECT_EQ(Queued(w, {"$6 ", "$42"}), std::vector<std::string>{}) << look;
    ASSERT_TRUE(UntilTap(w));
    EXPECT_EQ(w.Serifu(), "deux");
  }
}

TEST(Reload, TheMusicPlaysOnUnlessTheLineOnScreenChangesItsOwnMusic) {
  struct Edit {
    const char* second;  // the line on screen after the edit
    std::vector<std::string> heard;
  } edits[] = {
      {"4\tA\t[60 music dawn]deux", {"dawn on"}},  // its own command, unchanged
      {"4\tA\tdeux", {"dawn on"}},                 // no command of its own
      {"4\tA\t[60 music dusk]deux", {"dawn on", "dawn off", "dusk on"}},
  };
  for (const Edit& edit : edits) {
    StageWorld w;
    for (const char* name : {"dawn", "dusk"})
      w.resources.putFile(std::string("lumoxSnd/") + name + ".ogg", name);
    std::vector<std::string> heard;
    w.world.sound().setObserver([&heard](plat::SoundChannel, const std::string& name, bool on) {
      heard.push_back(name + (on ? " on" : " off"));
    });
    PutPart(w, 1, kOpening + "4\tA\t[60 music dawn]two\n9\t4\n");
    PlayTo(w, 1);
    ASSERT_EQ(w.Serifu(), "two");
    PutPart(w, 1, kOpening + edit.second + "\n9\t4\n");
    ASSERT_TRUE(w.game().Reload()) << edit.second;
    ASSERT_TRUE(UntilTap(w)) << edit.second;
    EXPECT_EQ(w.Serifu(), "deux");
    EXPECT_EQ(heard, edit.heard) << edit.second;
  }
}

TEST(Reload, AnEditElsewhereKeepsThePlaceAndShowsWhenTheGameGetsThere) {
  StageWorld w;
  PutPart(w, 1, kOpening + "4\t_\ttwo\n9\t4\n");
  PlayTo(w, 0);
  PutPart(w, 1, "1\t1,Room,room2\n4\t_\tone\n4\t_\tdeux\n9\t4\n");
  ASSERT_TRUE(w.game().Reload());
  EXPECT_TRUE(w.Obj("NxtBtn").activeSelf());  // nothing was played again
  EXPECT_EQ(w.anim().Bg->image()->picture, "lumoxImg/bg/room1");
  w.Press();
  ASSERT_TRUE(UntilTap(w));
  EXPECT_EQ(w.Serifu(), "deux");
}

TEST(Reload, ALineThatGoesOnBelowTheOneBeforeIsRevealedBelowItAgain) {
  StageWorld w;
  PutPart(w, 1, "4\tA\tone\n4\t/\ttwo\n9\t4\n");
  PlayTo(w, 1);
  ASSERT_EQ(w.Serifu(), "one\ntwo");
  PutPart(w, 1, "4\tA\tone\n4\t/\tdeux\n9\t4\n");
  ASSERT_TRUE(w.game().Reload());
  ASSERT_TRUE(UntilTap(w));
  EXPECT_EQ(w.Serifu(), "one\ndeux");
}

TEST(Reload, TheLineOnScreenIsNotMarkedReadByPlayingItAgain) {
  StageWorld w;
  ::Save& save = ::Save::Instance();
  const std::string opening = "1\t1,Room,room1\n4\t_\tzero\n";
  PutPart(w, 1, opening + "4\t_\tone\n4\t_\ttwo\n9\t4\n");
  // The fixture's store has no line-number files to read: the part's own.
  save.Skip = {
      SkipFlag::FromText(*w.resources.load(ScnLnumResourceName(1), plat::ResourceKind::Text),
                         "scn1_lnum"),
      SkipFlag(), SkipFlag()};
  PlayTo(w, 1);
  ASSERT_EQ(w.Serifu(), "one");
  ASSERT_FALSE(save.IsSkip(2));
  const std::vector<bool> flags = save.Skip[0].Flag;
  PutPart(w, 1, opening + "4\t_\tuno\n4\t_\ttwo\n9\t4\n");
  ASSERT_TRUE(w.game().Reload());
  ASSERT_TRUE(UntilTap(w));
  EXPECT_EQ(w.Serifu(), "uno");
  EXPECT_EQ(save.Skip[0].Flag, flags);
  EXPECT_EQ(w.scn().IsSkipOk, 0);  // the skip button still shows an unread line
  w.Press();                       // going on marks it read, as play does
  ASSERT_TRUE(UntilTap(w));
  EXPECT_TRUE(save.IsSkip(2));
}

TEST(Reload, TheComponentAppliesWhatChangedToTheSceneOnScreen) {
  StageWorld w;
  std::vector<std::string> remade;
  auto& component = static_cast<StoryReload&>(
      w.world.createObject("StoryReload").addBehaviour(std::make_unique<StoryReload>([&remade] {
        return std::exchange(remade, {});
      })));
  PutPart(w, 1, kOpening + "4\tA\ttwo\n9\t4\n");
  PlayTo(w, 0);
  const auto change = [&](std::vector<std::string> files) {
    remade = std::move(files);
    w.Frame();
  };

  // A new label table is read at once; so is a new menu file, by the menu panel on screen.
  w.resources.putFile("Common/GStrings.txt", "A\t#FFFFFF\t#000000\tAkari\n", "GStrings.txt");
  change({"Common/GStrings.txt"});
  EXPECT_EQ(GString::GetInstance().CharName("A"), "Akari");
  w.resources.putFile("lumoxImg/scn_jp/KPW_menu.txt", "menu#2\n", "KPW_menu.txt");
  change({"lumoxImg/scn_jp/KPW_menu.txt"});
  EXPECT_EQ(w.common().MenuBox->Def.Menu.size(), 2u);
  EXPECT_EQ(w.common().MenuBox->FileName, "KPW_menu.txt");

  // Another part's scenario changes nothing on screen.
  PutPart(w, 2, "4\tA\televen\n9\t4\n");
  change({ScnResourceName(2)});
  EXPECT_TRUE(component.idle());
  EXPECT_TRUE(w.Obj("NxtBtn").activeSelf());

  // The part on screen: the reload waits while the menu is open, without keeping the frames
  // going, and is taken once the game can take it.
  PutPart(w, 1, "1\t1,Room,room1\n4\t_\tuno\n4\tA\ttwo\n9\t4\n");
  w.common().ClickMenuBtn();
  change({ScnResourceName(1)});
  EXPECT_TRUE(component.idle());
  EXPECT_EQ(w.Serifu(), "one");
  w.common().CloseMenuPanel();
  EXPECT_FALSE(component.idle());
  w.Frame();
  EXPECT_TRUE(component.idle());
  ASSERT_TRUE(UntilTap(w));
  EXPECT_EQ(w.Serifu(), "uno");
  // The backlog holds the line once, as it reads now.
  w.Frame();
  EXPECT_EQ(w.common().Aids->Log.Lines(), (std::deque<BacklogLine>{{"", "uno"}}));
}

}  // namespace
