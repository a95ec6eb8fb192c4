#pragma once
// The stage a line starts from, written one field a line so that a difference reads plainly,
// and the scenario lines that leave each kind of stage behind: every line type, bracket token
// and backdrop command the fast skip passes. The tests that hold the skip and a resumed game
// against play share both.

#include <cmath>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/Sound.h"
#include "platform/World.h"
#include "stage/BgRecord.h"
#include "tests/interp/InterpWorld.h"

namespace stagecases {

inline std::string Num(float v) { return std::to_string(static_cast<int>(std::lround(v))); }

inline std::string Rect(plat::SceneObject& o) {
  const plat::RectTransform& r = o.rect;
  return "(" + Num(r.anchoredPosition.x) + "," + Num(r.anchoredPosition.y) + " " +
         Num(r.sizeDelta.x) + "x" + Num(r.sizeDelta.y) + ")";
}

/// The save record, the faces on stage, backdrop, overlays, the dialogue window and the music
/// (the one the game records and the one that plays).
inline std::string Snapshot(InterpWorld& w) {
  const SvUnit& sv = w.sv();
  const BgInfo& bg = sv.Bg;
  std::string s = "Bg " + std::to_string(bg.Dir) + "," + bg.BgName + "," + bg.SkyName + "," +
                  std::to_string(bg.Len) + "," + std::to_string(bg.Now) + "\n";
  s += "Music " + Save::Instance().Music + " playing " + w.world.sound().currentMusic() + "\n";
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
  // The sky's picture counts where the record names it: in a vertical pan, and above a one-screen
  // or wide background. Above an overlay's background the record keeps the overlay instead.
  const bool named = bg.Dir == 1 || SkyAbove(bg).has_value();
  s += "Sky " + (named ? sky.image()->picture : std::string()) + " " + Rect(sky) + "\n";
  s += std::string("OldDay ") + (w.Obj("OldDay").activeSelf() ? "shown" : "-") + "\n";
  s += std::string("Mosaic ") + (w.anim().MosPat >= 0 ? "running" : "-") + "\n";
  s += "window " + Rect(w.Obj("SerifuWaku")) + "\n";
  s += "Curtain " + std::to_string(static_cast<int>(w.anim().BgBlack)) +
       (w.anim().BgIsBlack ? " black" : " white") + "\n";
  return s;
}

/// Lets the queue and the tweens play out, for as long as a line could take.
inline void Settle(InterpWorld& w) {
  for (int frame = 0; frame < 400; ++frame) w.Frame();
}

/// Lines played before the lines under test (`setup`) and the lines under test.
struct StageCase {
  Lines setup;
  Lines lines;
};

/// Every line type, token and backdrop command the skip passes, each from a stage that shows
/// what it changes.
inline const std::vector<StageCase>& Cases() {
  static const std::vector<StageCase> cases = {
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
      {{"3\tAsmile\tBcalm"}, {"4\t_\tx"}},  // faces on stage when the lines start stay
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
      {{}, {"4\t_\t[022 3]x"}},  // a curtain command written with a zero
      {{}, {"4\t_\t[22 2]x"}},
      {{}, {"4\t_\t[22 11]x"}},  // the closed curtain turns white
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
      {{}, {"4\t_\t[60 music dusk]x"}},
      {{}, {"4\t_\t[60 music dawn][60 music dusk 2]x"}},    // the last music passed plays
      {{"4\t_\t[60 music dawn]x"}, {"4\t_\t[60 music]x"}},  // and a stop stops it
      {{"4\t_\t[60 music dawn]x"}, {"4\t_\t[60 sound bell][60 voice hello]x"}},
      {{"4\t_\t[60 music dawn]x"}, {"2\troomA", "4\t_\t[60 music dusk]x"}},
  };
  return cases;
}

/// A case as a scenario: a backdrop to start from, the setup, the dialogue line "start", the
/// lines under test, the dialogue lines "before" and "resume", then `after`. "$+k" in a line
/// stands for the index of that line plus k.
struct Scenario {
  Lines lines;
  int start = 0;   ///< The dialogue line before the lines under test.
  int resume = 0;  ///< The dialogue line "resume".
};
inline Scenario Assemble(const StageCase& c, const Lines& after = {}) {
  Scenario s;
  s.lines = {"2\troom0"};
  s.lines.insert(s.lines.end(), c.setup.begin(), c.setup.end());
  s.lines.push_back("4\t_\tstart");
  s.start = static_cast<int>(s.lines.size()) - 1;
  s.lines.insert(s.lines.end(), c.lines.begin(), c.lines.end());
  s.lines.push_back("4\t_\tbefore");
  s.lines.push_back("4\t_\tresume");
  s.resume = static_cast<int>(s.lines.size()) - 1;
  s.lines.insert(s.lines.end(), after.begin(), after.end());
  const std::regex relative(R"(\$\+(\d+))");
  for (std::size_t k = 0; k < s.lines.size(); ++k) {
    std::string& line = s.lines[k];
    for (std::smatch m; std::regex_search(line, m, relative);)
      line.replace(m.position(), m.length(), std::to_string(k + std::stoi(m[1])));
  }
  return s;
}

}  // namespace stagecases
