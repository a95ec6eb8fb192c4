// File switches and resuming a save: the interpreter reads a packed scenario file of another part.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "scenario/ScnEngine.h"
#include "tests/interp/InterpWorld.h"
#include "tools/ScnPacker.h"

namespace {

namespace fs = std::filesystem;

/// Part two, packed into a folder mounted on the scene's resources.
class PartTwo {
 public:
  explicit PartTwo(InterpWorld& w)
      : dir_(fs::temp_directory_path() / ("ks_interp_" + std::to_string(::getpid()))) {
    std::string error;
    auto packed = PackScn("4\t_\tzero\n4\t_\tone\n4\tA\tpart two\n", 2, error);
    EXPECT_TRUE(packed) << error;
    fs::create_directories(dir_ / "lumoxImg/scn_jp");
    std::ofstream(dir_ / "lumoxImg/scn_jp/scn2_c") << packed->scnC;
    w.resources.mount(dir_.string(), true);
  }
  ~PartTwo() { fs::remove_all(dir_); }

 private:
  fs::path dir_;
};

std::string Revealed(const Lines& queue) {
  std::string text;
  for (const std::string& entry : queue)
    if (!entry.starts_with('$') && !entry.starts_with('#')) text += entry;
  return text;
}

TEST(FileSwitch, ContinuesInTheOtherPartsFile) {
  InterpWorld w;
  PartTwo part(w);
  w.Play({"4\t_\ta", "10\t1\t2"}, 1);
  EXPECT_EQ(w.sv().Season, 1);
  EXPECT_EQ(w.sv().Ln, 3);
  EXPECT_EQ(Revealed(w.Queued()), "part two");
  EXPECT_EQ(w.NewErrors(), 0);
}

TEST(FileSwitch, TargetBeyondTheNewFileHalts) {
  InterpWorld w;
  PartTwo part(w);
  LogCapture log;
  w.Play({"4\t_\ta", "10\t1\t250"}, 1);
  EXPECT_EQ(log.errorsContaining(
                "lumoxImg/scn_jp/scn1_c:2: error: file switch to part 1 leads to "
                "line index 250 (lumoxImg/scn_jp/scn2_c:251), outside the file (3 lines)"),
            1)
      << log.text();
  EXPECT_TRUE(w.MenuShown());
}

/// A save record of part two at line 2, with a backdrop and two faces.
void SavedInPartTwo(SvUnit& sv) {
  sv.ClearParms();
  sv.Season = 1;
  sv.Ln = 2;
  sv.SaveName = "Room";
  sv.Bg.Dir = 3;
  sv.Bg.BgName = "bg1";
  sv.Bg.SkyName = "22 6";
  sv.SetFace(1, "A");
  sv.SetFlook(1, "smile");
  sv.SetFace(4, "B");
  sv.SetFlook(4, "cry");
}

/// Resumes the record as the game controller does: the synthetic scenario, then part two.
void Resume(InterpWorld& w) {
  w.scn().ResumeFrom(w.sv());
  Save::Instance().ChangeSeason(w.sv().Season);
  w.anim().ClearCmd();
  w.scn().ScnStart();
  w.Ticks(200);  // the background change, then the continuation into part two
}

TEST(FileSwitch, ResumingASaveRebuildsBackgroundFacesAndLine) {
  InterpWorld w;
  PartTwo part(w);
  SvUnit& sv = w.sv();
  SavedInPartTwo(sv);
  Resume(w);
  EXPECT_EQ(sv.Bg.BgName, "bg1");
  EXPECT_EQ(sv.Bg.Dir, 3);
  EXPECT_TRUE(w.Face(1).activeSelf());
  EXPECT_EQ(w.Face(1).image()->picture, "lumoxImg/Asmile");
  EXPECT_EQ(w.Face(4).image()->picture, "lumoxImg/Bcry");
  EXPECT_EQ(w.Serifu(), "part two");
  EXPECT_EQ(sv.Ln, 3);
  EXPECT_EQ(w.NewErrors(), 0);
}

TEST(FileSwitch, ASavedLineOutsideTheFileIsNamedInTheFilesTerms) {
  // Part two has 3 lines (its source ends with a line feed).
  const std::pair<int, const char*> cases[] = {
      {6, "save slot 4 (KPW_num3): the saved line 7 is outside lumoxImg/scn_jp/scn2_c (3 lines)"},
      {3, "save slot 4 (KPW_num3): the saved line 4 is outside lumoxImg/scn_jp/scn2_c (3 lines)"},
      {-5,
       "save slot 4 (KPW_num3): the saved line lies before the start of lumoxImg/scn_jp/scn2_c"},
  };
  for (const auto& [ln, expected] : cases) {
    InterpWorld w;
    PartTwo part(w);
    LogCapture log;
    SavedInPartTwo(w.sv());
    w.sv().Ln = ln;
    Save::Instance().ExecScn = 3;
    Resume(w);
    EXPECT_EQ(log.errorsContaining(expected), 1) << log.text();
    EXPECT_EQ(w.NewErrors(), 1) << log.text();
    EXPECT_TRUE(w.MenuShown());
  }
}

TEST(FileSwitch, ResumingMarksNoLineRead) {
  InterpWorld w;
  PartTwo part(w);
  w.MarkRead({});  // the flag sets exist already, as in a second game of the process
  SavedInPartTwo(w.sv());
  Resume(w);
  // The synthetic scenario's lines are no lines of part two: none of them counts as read.
  for (int ln = 0; ln <= 3; ++ln) EXPECT_FALSE(Save::Instance().IsSkip(ln)) << ln;
}

}  // namespace
