// The fast skip against play: the same lines played (autoplay, every line read) and skipped
// leave the same save record, faces on stage, backdrop and overlays at the resume line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scenario/ScnFile.h"
#include "scenario/ScnLine.h"
#include "tests/interp/StageCases.h"

namespace {

using stagecases::Rect;
using stagecases::Settle;
using stagecases::Snapshot;

/// The lines before `unread`.
std::vector<int> ReadBefore(int unread) {
  std::vector<int> read;
  for (int k = 0; k < unread; ++k) read.push_back(k);
  return read;
}

/// Plays with every line before `resume` read until the interpreter is about to read it.
std::string Played(const Lines& lines, int resume) {
  InterpWorld w;
  w.Begin(lines, ReadBefore(resume));
  w.PlayTo(resume - 1);
  Settle(w);
  // The tap that starts the resume line puts back the faces that have left.
  w.scn().ClearFace(true);
  return Snapshot(w);
}

/// Plays to line `start` (a dialogue line), runs the skip from there and lets the queue play.
std::string Skipped(const Lines& lines, int start, int resume, int& resumedAt) {
  InterpWorld w;
  w.Begin(lines, ReadBefore(resume));
  w.PlayTo(start);
  w.scn().IsSkipOk = 2;
  w.scn().Skipping();
  resumedAt = w.sv().Ln;
  Settle(w);
  return Snapshot(w);
}

TEST(SkipAgreesWithPlay, OnEveryLineTypeTokenAndOpcodeItPasses) {
  for (const stagecases::StageCase& c : stagecases::Cases()) {
    const stagecases::Scenario s = stagecases::Assemble(c);
    const std::string what = c.lines.front();
    const std::string played = Played(s.lines, s.resume);
    int resumedAt = -1;
    const std::string skipped = Skipped(s.lines, s.start, s.resume, resumedAt);
    EXPECT_EQ(resumedAt, s.resume) << what;
    EXPECT_EQ(skipped, played) << what;
  }
}

/// What the player sees of a dialogue line once it is on screen: the name box, the faces and
/// the background record. A face is its record and its picture: motions may leave it off its
/// home place, and a face that has left stays where its exit took it until the next tap.
std::string OnScreen(InterpWorld& w) {
  std::string s;
  plat::SceneObject& box = w.Obj("TalkWaku");
  s += "name " + (box.activeSelf() ? w.game().talk->text + " " + Rect(box) : std::string("-"));
  const BgInfo& bg = w.sv().Bg;
  s += "\nBg " + std::to_string(bg.Dir) + "," + bg.BgName + "," + bg.SkyName + "," +
       std::to_string(bg.Len) + "," + std::to_string(bg.Now) + "\n";
  for (int p = 1; p <= 5; ++p) {
    plat::SceneObject& face = w.Face(p);
    if (w.sv().FaceAt(p).empty()) continue;
    s += std::to_string(p) + " " + w.sv().FaceAt(p) + "|" + w.sv().FlookAt(p) + " " +
         (face.activeSelf() ? face.image()->picture : "-") + "\n";
  }
  return s;
}

Lines StoryFile(const char* name) {
  std::ifstream in(std::string(KS_TEST_DATA_DIR) + "/story/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return SplitLines(text.str());
}

/// Plays `lines` once, then for each dialogue line shown presses the skip button on it with
/// everything but the next line shown read: the skip shows that line as play showed it.
void ExpectSkipsShowWhatPlayShows(const Lines& lines, const std::string& file) {
  // The dialogue lines a played run shows, in the order it shows them, and what is on screen.
  std::vector<int> shown;
  std::vector<std::string> screens;
  {
    InterpWorld w;
    w.Begin(lines, {});
    for (int line = w.NextLineShown(); line >= 0 && shown.size() < 500; line = w.NextLineShown()) {
      Settle(w);
      shown.push_back(line);
      screens.push_back(OnScreen(w));
    }
  }
  ASSERT_GT(shown.size(), 2u) << file;
  for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
    // Everything but the next line shown has been read; the skip button is pressed on line
    // shown[i].
    InterpWorld w;
    std::vector<int> read;
    for (int k = 0; k < static_cast<int>(lines.size()); ++k)
      if (k != shown[i + 1]) read.push_back(k);
    w.Begin(lines, read);
    ASSERT_TRUE(w.PlayTo(shown[i])) << file << ":" << shown[i] + 1;
    w.game().ClickSkipBtn();
    ASSERT_TRUE(w.PlayTo(shown[i + 1])) << file << ":" << shown[i] + 1;
    Settle(w);
    EXPECT_EQ(OnScreen(w), screens[i + 1])
        << file << ": skipped from line " << shown[i] + 1 << " to " << shown[i + 1] + 1;
  }
}

TEST(SkipAgreesWithPlay, TheTestStorySkippedFromEachDialogueLine) {
  for (const char* file : {"scn1.txt", "scn2.txt"})
    ExpectSkipsShowWhatPlayShows(StoryFile(file), file);
}

TEST(SkipAgreesWithPlay, SpeakersWhoStandNowhere) {
  ExpectSkipsShowWhatPlayShows(
      {"3	Asmile	2&Bcalm", "4	B	one", "4	A	two",
       "4	Z	three", "4	B	four", "4	Mika[o]	five",
       "4	A	six", "4	Zed[Q]	seven", "4	_	end"},
      "nowhere");
}

}  // namespace
