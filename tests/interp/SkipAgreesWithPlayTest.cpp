// The fast skip against play: the same lines played (autoplay, every line read) and skipped
// leave the same save record, faces on stage, backdrop and overlays at the resume line.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <variant>

#include "scenario/ScnFile.h"
#include "scenario/ScnLine.h"
#include "tests/interp/InterpWorld.h"

namespace {

std::string Num(float v) { return std::to_string(static_cast<int>(std::lround(v))); }

std::string Rect(plat::SceneObject& o) {
  const plat::RectTransform& r = o.rect;
  return "(" + Num(r.anchoredPosition.x) + "," + Num(r.anchoredPosition.y) + " " +
         Num(r.sizeDelta.x) + "x" + Num(r.sizeDelta.y) + ")";
}

/// Everything a resumed line starts from, one field a line, so that a difference reads plainly.
std::string Snapshot(InterpWorld& w) {
  const SvUnit& sv = w.sv();
  const BgInfo& bg = sv.Bg;
  std::string s = "Bg " + std::to_string(bg.Dir) + "," + bg.BgName + "," + bg.SkyName + "," +
                  std::to_string(bg.Len) + "," + std::to_string(bg.Now) + "\n";
  s += "SaveName " + sv.SaveName + "\nScroll_x " + std::to_string(w.anim().Scroll_x) + "\n";
  for (int p = 0; p < SvUnit::FaceCount; ++p)
    s += "Face" + std::to_string(p) + " " + sv.FaceAt(p) + "|" + sv.FlookAt(p) + "\n";
  s += "Flags";
  for (int f : sv.Flags) s += " " + std::to_string(f);
  s += "\nParms";
  for (int p : sv.Parms) s += " " + std::to_string(p);
  s += "\nSysFlg";
  for (int f : Save::Instance().SysFlg) s += " " + std::to_string(f);
  s += "\n";
  for (int p = 1; p <= 5; ++p) {
    plat::SceneObject& face = w.Face(p);
    s += "shown" + std::to_string(p) + " ";
    s += face.activeSelf() ? face.image()->picture + " " + Rect(face) : "-";
    if (plat::SceneObject* e = w.game().FaceEImg[p]; e && e->activeSelf())
      s += " e:" + e->image()->picture;
    s += "\n";
  }
  plat::SceneObject& back = w.Obj("Bg");
  plat::SceneObject& sky = w.Obj("Sky");
  s += "Bg picture " + back.image()->picture + " " + Rect(back) + "\n";
  // The sky's picture shows only in a vertical pan; elsewhere the next sky line sets it.
  s += "Sky " + (bg.Dir == 1 ? sky.image()->picture : std::string()) + " " + Rect(sky) + "\n";
  s += std::string("OldDay ") + (w.Obj("OldDay").activeSelf() ? "shown" : "-") + "\n";
  s += std::string("Mosaic ") + (w.anim().MosPat >= 0 ? "running" : "-") + "\n";
  s += "window " + Rect(w.Obj("SerifuWaku")) + "\n";
  return s;
}

/// Lets the queue and the tweens play out, for as long as a line could take.
void Settle(InterpWorld& w) {
  for (int frame = 0; frame < 400; ++frame) w.Frame();
}

/// "$+k" in a line stands for the index of that line plus k.
Lines Placed(const Lines& lines) {
  Lines out;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::string line = lines[k];
    std::smatch m;
    const std::regex relative(R"(\$\+(\d+))");
    while (std::regex_search(line, m, relative)) {
      line.replace(m.position(), m.length(), std::to_string(k + std::stoi(m[1])));
    }
    out.push_back(line);
  }
  return out;
}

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
  const struct {
    Lines setup;  // played before the skip starts
    Lines lines;  // skipped
  } cases[] = {
      {{}, {"1\t2,Morning,room1"}},
      {{}, {"1\t5,Night,room2"}},
      {{}, {"2\troomA"}},
      {{}, {"2\troomB[22 6]"}},
      {{}, {"2\troomC[24 mos 10 20]"}},
      {{"2\troomB[22 6]"}, {"2\t_[22 7]"}},
      {{"2\troomB[22 6]"}, {"2\troomA"}},            // the old-day overlay goes
      {{"2\troomB[24 mos 1 2]"}, {"1\t2,T,room1"}},  // the mosaic stops
      {{"2\troomB[22 6]"}, {"4\t_\t[22 0]x"}},       // "22 0" only hides the curtain
      {{}, {"3\tAsmile\tBcalm"}},
      {{}, {"3\t1&Hsad.e2.m3\t3&Nhappy[42 3]"}},
      {{}, {"3\tAx\tBx\tNx\t0[36]"}},
      {{}, {"3\t[44 3]"}},
      {{}, {"3\tAx\tBx\t0[38]"}},
      {{}, {"3\t3&Nx\t0[43 16]"}},
      {{}, {"3\t2&o\t4&C"}},
      {{"3\tAsmile\tBcalm"}, {"4\t_\tx"}},  // faces on stage when the skip starts stay
      {{"3\tAsmile"}, {"4\t_\t[5 A Acry]x"}},
      {{"3\tAx\tBx"}, {"4\t_\t[6 B 4]x"}},
      {{"3\tAx\tBx"}, {"4\t_\t[6 A 3]x"}},
      {{"3\t3&Nx"}, {"4\t_\t[43 3]x"}},
      {{}, {"4\t_\t[1 3 = 1][2 0 = +5][3 1 = -2][15 2]x"}},
      {{}, {"4\t_\t[20 room2]x"}},
      {{}, {"4\t_\t[22 6]x"}},
      {{}, {"4\t_\t[24 mos 10 20]x"}},
      {{}, {"4\t_\t[26 3][27 11][28 14]x"}},
      {{}, {"4\t_\t[27 0 dusk 2][27 5]x"}},
      {{"11\tdusk,1"}, {"4\t_\t[27 6]x"}},            // the layout reset ends the pan
      {{"4\t_\t[27 0 dusk 1]x"}, {"4\t_\t[27 6]x"}},  // and names the sky "sky"
      {{}, {"3\tAx\tBx", "4\t_\t[6 B 4]x"}},          // the fixed exit of position 2
      {{}, {"4\t_\t[16 1]Top"}},
      {{}, {"4\tA\tx", "4\t/\tmore"}},
      {{}, {"5\t$+2", "2\tnever", "2\troomJ"}},
      {{}, {"7\t1\t3\t= 0\t$+2", "2\tnever", "2\troomK"}},
      {{}, {"8\t1\t$+1#$+2#$+1#$+1#$+1#$+1", "2\tnever", "2\troomS"}},
      {{}, {"11\tdusk,1"}},
      {{}, {"11\tstars,4"}},
      {{"11\tdusk,1"}, {"11\tbgN,2"}},
      {{}, {"11\tdusk,0,2,5"}},
      {{}, {"11\tbgC,3"}},
      {{}, {"25\tbgW,1,4,3"}},
      {{"25\tbgW,1,4,3"}, {"25\t.,2,3"}},
  };
  for (const auto& c : cases) {
    Lines lines{"2\troom0"};  // a backdrop to start from
    lines.insert(lines.end(), c.setup.begin(), c.setup.end());
    lines.push_back("4\t_\tstart");
    const int start = static_cast<int>(lines.size()) - 1;
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    lines.push_back("4\t_\tbefore");
    lines.push_back("4\t_\tresume");
    lines = Placed(lines);
    const int resume = static_cast<int>(lines.size()) - 1;
    const std::string what = c.lines.front();
    const std::string played = Played(lines, resume);
    int resumedAt = -1;
    const std::string skipped = Skipped(lines, start, resume, resumedAt);
    EXPECT_EQ(resumedAt, resume) << what;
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
