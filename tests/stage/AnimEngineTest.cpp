// The stage command queue played tick by tick in a headless game or title scene, with the layers
// above it faked.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "persist/Save.h"
#include "platform/Settings.h"
#include "platform/Sound.h"
#include "platform/World.h"
#include "tests/common/LogCapture.h"
#include "tests/stage/EngineWorld.h"

namespace {

/// Replaces the queue with `entries`.
void Queue(AnimEngine& anim, const std::vector<std::string>& entries) {
  // Clearing first drops what an earlier script left behind. Tests that queue twice also rely on
  // the dialogue text starting afresh: after "ABC", a new "A" shows as "A".
  anim.ClearCmd();
  for (const auto& e : entries) anim.Add(e);
}

/// The dialogue text after each of n ticks.
std::vector<std::string> Reveal(EngineWorld& w, int n) {
  std::vector<std::string> shown;
  for (int i = 0; i < n; ++i) {
    // One frame is exactly one tick, so element i holds the whole text after tick i + 1, not just
    // the chunk added then. This needs a game scene, because a title driver never binds the
    // dialogue object.
    w.Frame();
    shown.push_back(w.Serifu());
  }
  return shown;
}

using Texts = std::vector<std::string>;

TEST(StageQueue, WaitLeavesItsTicksIdleBetweenEntries) {
  EngineWorld w;
  Queue(w.anim(), {"A", "#3", "B"});
  // Tick 1 shows A, tick 2 reads "#3", ticks 3 to 5 pass idle and tick 6 adds B. A wait of n thus
  // delays the next entry by n + 1 ticks.
  EXPECT_EQ(Reveal(w, 6), (Texts{"A", "A", "A", "A", "A", "AB"}));
  // "#0" and negative waits cost only their own tick.
  Queue(w.anim(), {"A", "#0", "B", "#-4", "C"});
  EXPECT_EQ(Reveal(w, 5), (Texts{"A", "A", "AB", "AB", "ABC"}));
}

TEST(StageQueue, FastRevealTakesUpToThreeChunksAndDropsWaits) {
  EngineWorld w;
  w.ports().fastReveal = true;
  Queue(w.anim(), {"a", "b", "c", "d", "#5", "e"});
  EXPECT_EQ(Reveal(w, 4), (Texts{"abc", "abcd", "abcd", "abcde"}));
  // Two chunks and then the end of the queue.
  Queue(w.anim(), {"x", "y"});
  EXPECT_EQ(Reveal(w, 2), (Texts{"xy", "xy"}));
  // A command stops the run of chunks.
  Queue(w.anim(), {"p", "$99", "q"});
  EXPECT_EQ(Reveal(w, 3), (Texts{"p", "p", "pq"}));
}

TEST(StageQueue, TextSpeedSetsTheChunksATickRevealsAndFastRevealStillTakesThree) {
  const plat::Settings before = plat::playerSettings();
  const struct {
    const char* speed;
    bool fast;
    Texts shown;
  } cases[] = {
      {"slow", false, {"a", "a", "ab", "ab", "abc", "abc", "abc", "abc", "abc", "abcd"}},
      {"normal", false, {"a", "ab", "abc", "abc", "abc", "abc", "abcd"}},
      {"fast", false, {"ab", "abc", "abc", "abc", "abc", "abcd"}},
      {"instant", false, {"abc", "abc", "abc", "abc", "abcd"}},
      // A tap on a read line is as fast as before at slow and normal speed, and never slower.
      // (it drops the wait, which costs its own tick).
      {"slow", true, {"abc", "abc", "abcd"}},
      {"fast", true, {"abc", "abc", "abcd"}},
      {"instant", true, {"abc", "abc", "abcd"}},
  };
  for (const auto& c : cases) {
    EngineWorld w;
    w.ports().fastReveal = c.fast;
    plat::playerSettings().textSpeed = c.speed;
    // A wait of a token stays as written at every speed.
    Queue(w.anim(), {"a", "b", "c", "#2", "d"});
    EXPECT_EQ(Reveal(w, static_cast<int>(c.shown.size())), c.shown)
        << c.speed << (c.fast ? " tapped" : "");
  }
  plat::playerSettings() = before;
}

TEST(StageQueue, BareDollarAndHashAreText) {
  EngineWorld w;
  Queue(w.anim(), {"$", "#", "!"});
  EXPECT_EQ(Reveal(w, 3), (Texts{"$", "$#", "$#!"}));
  w.ports().fastReveal = true;
  Queue(w.anim(), {"#", "$", "#"});
  EXPECT_EQ(Reveal(w, 1), (Texts{"#$#"}));
}

TEST(StageQueue, ClearCmdDropsARunningWait) {
  EngineWorld w;
  Queue(w.anim(), {"#10"});
  w.Frame();
  EXPECT_EQ(w.anim().wait, 10);
  w.anim().ClearCmd();
  w.anim().Add("z");
  EXPECT_EQ(Reveal(w, 1), (Texts{"z"}));
}

TEST(StageQueue, DeferredWaitForThePlayerMovesBehindLaterEntries) {
  EngineWorld w;
  w.ports().fastReveal = true;
  Queue(w.anim(), {"$0 -1", "X"});
  w.Frame();
  EXPECT_EQ(w.anim().cmd.size(), 3u);
  EXPECT_EQ(w.anim().cmd.back(), "$0 -1");
  w.Frame();
  EXPECT_EQ(w.Serifu(), "X");
  EXPECT_TRUE(w.ports().calls.empty());
  w.Frame();
  EXPECT_EQ(w.ports().calls, (Texts{"DispNxtBtn on"}));
}

TEST(StageQueue, DeferredWaitWithAnotherBehindItIsDropped) {
  EngineWorld w;
  Queue(w.anim(), {"$0 -1", "$0 -1", "X"});
  w.Ticks(2);
  EXPECT_EQ(w.anim().cmd.size(), 4u) << "only the second wait moves behind X";
  w.Ticks(2);
  EXPECT_EQ(w.ports().calls, (Texts{"DispNxtBtn on"}));
  EXPECT_TRUE(w.anim().Drained());
  EXPECT_EQ(w.anim().cmd.size(), 4u);
}

TEST(StageQueue, ContinueAtALineJumpsTheScenario) {
  EngineWorld w;
  Queue(w.anim(), {"$0 57"});
  w.Frame();
  EXPECT_EQ(w.ports().calls, (Texts{"ContinueAt 57"}));
}

TEST(StageQueue, ExpressionAndNameBoxFollowTheSpeaker) {
  EngineWorld w;
  SvUnit& sv = Save::Instance().sv;
  w.ports().speakers["A"] = 4;
  Queue(w.anim(), {"$5 A Asmile", "$8 A"});
  w.Ticks(2);
  EXPECT_EQ(sv.FlookAt(4), "Asmile");
  EXPECT_EQ(w.ports().calls, (Texts{"SetFace 4&Asmile with entrance", "TalkDisp A A 0"}));
  // A speaker on no stage position makes the command malformed; nothing changes.
  LogCapture log;
  Queue(w.anim(), {"$5 Z Zsmile"});
  w.Frame();
  EXPECT_EQ(log.errors(), std::vector<std::string>{"stage command \"$5 Z Zsmile\": the speaker "
                                                   "stands at no stage position"});
  EXPECT_EQ(sv.FlookAt(4), "Asmile");
  EXPECT_EQ(w.ports().calls.size(), 2u);
}

TEST(StageQueue, MalformedCommandsAreConsumedAndLogged) {
  const struct {
    const char* entry;
    int errors;
  } cases[] = {
      {"$0", 1},
      {"$0 x", 1},
      {"$abc", 1},
      {"$ 5", 1},
      {"$99999999999", 1},
      {"#x", 1},
      {"#99999999999", 1},
      {"", 1},
      {"$17", 1},
      {"$17 on", 1},
      {"$23 3", 1},
      {"$23 -1", 1},
      {"$8", 1},
      {"$5", 1},
      {"$60", 1},
      {"$60 drums x", 1},
      {"$60 sound", 1},
      {"$60 voice", 1},
      {"$60 sound a b", 1},
      {"$60 music a 1 2", 1},
      {"$60 music a soon", 1},
      {"$60 music a -1", 1},
      {"$60 music a 61", 1},
      {"$60 music nowhere", 1},  // no such sound: logged, the game goes on
      {"$60 music", 0},
      // Consumed without effect and without a word.
      {"$99", 0},
      {"$2", 0},
      {"$-5", 0},
      {"$47", 0},
      {"$3 1 2 D", 0},
      {"$7 1 sw D", 0},
      {"$45", 0},
  };
  EngineWorld w;
  for (const auto& c : cases) {
    Queue(w.anim(), {c.entry, "ok"});
    const int before = w.Errors();
    w.Frame();
    EXPECT_EQ(w.Errors() - before, c.errors) << '"' << c.entry << '"';
    EXPECT_EQ(Reveal(w, 1), (Texts{"ok"}))
        << "the next entry plays at the next tick after \"" << c.entry << '"';
  }
}

TEST(StageQueue, TitleSceneLogsWhatOnlyTheGameSceneCanShow) {
  EngineWorld w(false);
  Queue(w.anim(), {"a", "$0 -1", "$17 1", "$5 A Asmile", "$3 1 2 D", "$7 1 sw D", "$99"});
  LogCapture log;
  w.Ticks(7);
  EXPECT_EQ(log.errors(), (std::vector<std::string>{
                              "stage text \"a\": this scene has no dialogue window",
                              "stage command \"$0 -1\": this scene has no game controller",
                              "stage command \"$17 1\": this scene has no game controller",
                              "stage command \"$5 A Asmile\": this scene has no game controller"}));
  EXPECT_TRUE(w.anim().Drained());
}

TEST(StageQueue, TheSoundCommandPlaysAndTheGameRecordsItsMusic) {
  {
    EngineWorld w;
    w.resources.putFile("lumoxSnd/dawn.ogg", "OggS");
    w.resources.putFile("lumoxSnd/bell.wav", "RIFF");
    std::vector<std::string> heard;
    w.world.sound().setObserver([&](plat::SoundChannel c, const std::string& name, bool on) {
      heard.push_back(std::string(plat::channelName(c)) + " " + name + (on ? " on" : " off"));
    });
    Queue(w.anim(),
          {"$60 music dawn 0.5", "$60 sound bell", "$60 voice bell", "$60 music nowhere"});
    w.Ticks(4);
    EXPECT_EQ(heard, (Texts{"music dawn on", "sound bell on", "sound bell off", "voice bell on"}));
    // The record names the music the command names, played or not: the skip and a slot see the
    // commands, not what the device made of them.
    EXPECT_EQ(Save::Instance().Music, "nowhere");
    EXPECT_EQ(w.world.sound().currentMusic(), "dawn");
    Queue(w.anim(), {"$60 music"});
    w.Ticks(1);
    EXPECT_EQ(Save::Instance().Music, "");
    EXPECT_EQ(heard.back(), "music dawn off");
  }
  // The title scene plays sound too, but it has no game to record the music in.
  EngineWorld title(false);
  title.resources.putFile("lumoxSnd/dawn.ogg", "OggS");
  Queue(title.anim(), {"$60 music dawn"});
  title.Ticks(1);
  EXPECT_EQ(title.world.sound().currentMusic(), "dawn");
  EXPECT_EQ(Save::Instance().Music, "");
}

TEST(StageQueue, BobonShowsAndHides) {
  EngineWorld w;
  Queue(w.anim(), {"$17 1"});
  w.Frame();
  EXPECT_TRUE(w.Obj("Bobon").activeSelf());
  EXPECT_TRUE(w.Obj("Bobon").particles()->playing);
  Queue(w.anim(), {"$17 0"});
  w.Frame();
  EXPECT_FALSE(w.Obj("Bobon").activeSelf());
}

TEST(StageQueue, LoadsASceneByIndex) {
  EngineWorld w(false);
  Queue(w.anim(), {"$23 2"});
  w.Frame();
  EXPECT_EQ(w.world.sceneName(), "ShowMaking");
}

TEST(StageQueue, LongPressFiresAfterExactlyAHundredTicksDuringAWait) {
  for (bool menuPanel : {true, false}) {
    EngineWorld w;
    if (!menuPanel) w.anim().MenuPanel = nullptr;
    Queue(w.anim(), {"#500"});
    w.anim().LongPress = 1;
    w.Ticks(99);
    EXPECT_TRUE(w.ports().calls.empty());
    EXPECT_EQ(w.anim().Ctime, 99);
    const int before = w.Errors();
    w.Frame();
    EXPECT_EQ(w.ports().calls, menuPanel ? Texts{"SaveLongPress"} : Texts{});
    EXPECT_EQ(w.Errors() - before, menuPanel ? 0 : 1) << "a scene without a menu panel logs it";
    EXPECT_EQ(w.anim().wait, 401);
    w.Ticks(5);
    EXPECT_EQ(w.ports().calls.size(), menuPanel ? 1u : 0u) << "the press fires once";
  }
}

TEST(StageQueue, MosaicChangesOnTheNextTickThenEveryFifth) {
  EngineWorld w;
  AnimEngine& a = w.anim();
  a.MosFile = "mos/m";
  a.MosPat = 0;
  // With the count starting at 100, the first change is due on the very next tick, not after five.
  // No queue entry is needed to drive it.
  a.MosCnt = 100;
  Texts pictures;
  for (int i = 0; i < 16; ++i) {
    w.Frame();
    pictures.push_back(w.Obj("Mosaic").image()->picture);
  }
  const std::string p1 = "Game/parts/mos/m1", p2 = "Game/parts/mos/m2", p3 = "Game/parts/mos/m3";
  // Each picture lasts five ticks, so 16 ticks show one full round of three and the wrap back to
  // m2.
  EXPECT_EQ(pictures, (Texts{p2, p2, p2, p2, p2, p3, p3, p3, p3, p3, p1, p1, p1, p1, p1, p2}));
}

/// Any string is consumed one entry per tick in either scene, and deferred waits for the player
/// never pile up, whatever the queue holds.
TEST(StageQueue, ArbitraryCommandsAreConsumedWithoutGrowingTheQueue) {
  // The fixed seed and plain remainders give the same entries on every run.
  std::mt19937 random(7);
  const std::string alphabet = "$#0123456789- &x";
  std::vector<std::string> entries;
  for (int i = 0; i < 600; ++i) {
    std::string e;
    // Lengths run from 0 to 7, so empty entries occur too.
    const int length = static_cast<int>(random() % 8);
    for (int k = 0; k < length; ++k) e += alphabet[random() % alphabet.size()];
    // Keep the waits short so that the run ends, and mix in the commands the scenario writes.
    if (e.size() > 2 && e[0] == '#') e.resize(2);
    entries.push_back(i % 7 == 0 ? "$0 -1" : e);
  }
  for (int sceneNum : {0, 1}) {
    EngineWorld w(sceneNum == 1);
    Queue(w.anim(), entries);
    // A shortened wait such as "#9" takes at most 10 ticks, so about 600 entries need roughly
    // 6000. The cap only ends a run that is stuck.
    for (int t = 0; t < 20000 && !w.anim().Drained(); ++t) w.Frame();
    EXPECT_TRUE(w.anim().Drained()) << "scene " << sceneNum;
    // A wait with another behind it is dropped, so only the last one can be copied to the end,
    // adding one entry at most.
    EXPECT_LE(w.anim().cmd.size(), entries.size() + 1) << "scene " << sceneNum;
  }
}

}  // namespace
