// The demo game's stage at every dialogue line, played in the game scene with the demo's own
// pictures and table: each name box stands over the one who speaks, every character's picture
// reaches the bottom of the background, the sky above a background continues it, and the cat
// goes by its own name only once it has one.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "scenario/ScnFile.h"
#include "scenario/ScnLine.h"
#include "stage/StagePositions.h"
#include "tests/demo/DemoParts.h"
#include "tests/interp/InterpWorld.h"
#include "tests/play/StorySource.h"

namespace {

using demo::Part;
using demo::StoryDir;

/// What one dialogue line showed once its motions had played out.
struct Shown {
  int line = 0;
  std::string positionKey;  ///< The speaker field's position key, "" without a name box.
  std::string text;
  std::string name;  ///< The name box's text, "" when it is hidden.
  int boxAt = -1;    ///< The stage position whose name box place the box stands at.
  /// The face at `boxAt` (its picture), "" when none is shown there.
  std::string faceUnderBox;
  /// Every character picture on stage whose lower edge stops above the background's.
  std::vector<std::string> shortOfBottom;
  /// The background and the sky above it, when the background is in view ("" otherwise).
  std::string background, sky;
};

/// The character key of a face picture ("lumoxImg/AstL" → "A").
std::string KeyOf(const std::string& picture) {
  const std::string prefix = "lumoxImg/";
  return picture.starts_with(prefix) && picture.size() > prefix.size()
             ? picture.substr(prefix.size(), 1)
             : "";
}

int BoxPosition(const plat::SceneObject& box) {
  for (int p = 1; p <= 5; ++p)
    if (box.rect.anchoredPosition.x == StagePositions::TalkX[p] &&
        box.rect.anchoredPosition.y == StagePositions::TalkY[p])
      return p;
  return -1;
}

Shown Look(InterpWorld& w, int line, const GString& table) {
  Shown s;
  s.line = line;
  const scn::ScnLine read = scn::ReadLine(w.scn().text[line]);
  if (const auto* d = std::get_if<scn::Dialogue>(&read.statement)) {
    s.text = d->text;
    if (d->kind == scn::Dialogue::Kind::Speaker && !d->name.empty()) s.positionKey = d->positionKey;
  }
  const plat::SceneObject& box = w.Obj("TalkWaku");
  if (box.activeSelf()) {
    s.name = w.game().talk->text;
    s.boxAt = BoxPosition(box);
    if (s.boxAt > 0 && w.Face(s.boxAt).activeSelf())
      s.faceUnderBox = w.Face(s.boxAt).image()->picture;
  }
  constexpr float kBackgroundBottom = -1148 / 2.0f;
  for (int p = 1; p <= 5; ++p) {
    plat::SceneObject& face = w.Face(p);
    if (!face.activeSelf()) continue;
    const std::string picture = face.image()->picture;
    // Characters are what the table names; a train is scenery.
    if (table.Chars.count(KeyOf(picture)) == 0) continue;
    const plat::RectTransform& r = face.rect;
    if (r.anchoredPosition.y - r.sizeDelta.y * r.pivot.y > kBackgroundBottom + 0.5f)
      s.shortOfBottom.push_back(picture + " at position " + std::to_string(p));
  }
  if (w.sv().Bg.Dir != 1) {  // not panned up into the sky
    s.background = w.Obj("Bg").image()->picture;
    s.sky = w.Obj("Sky").image()->picture;
  }
  return s;
}

/// Plays part `fileNumber` of a language, taking the first or the last button of each choice.
std::vector<Shown> Play(const std::string& lang, int fileNumber, bool lastChoice) {
  const std::string dir = StoryDir(lang);
  InterpWorld w;
  const GString& table = GString::Create(playtest::ReadFile(dir + "/GStrings.txt"));
  const Lines lines =
      SplitLines(playtest::ReadFile(dir + "/scn" + std::to_string(fileNumber) + ".txt"));
  std::vector<Shown> shown;
  w.Begin(lines, {});
  for (int line = w.NextLineShown(lastChoice); line >= 0; line = w.NextLineShown(lastChoice)) {
    // The slides and rises a face line queues end within a second.
    for (int frame = 0; frame < 80; ++frame) w.Frame();
    shown.push_back(Look(w, line, table));
  }
  EXPECT_EQ(w.NewErrors(), 0) << lang << " part " << fileNumber;
  return shown;
}

class DemoOnStage : public testing::TestWithParam<Part> {};

TEST_P(DemoOnStage, NameBoxesStandOverTheSpeakerAndPicturesReachTheBottom) {
  for (bool lastChoice : {false, true}) {
    const std::vector<Shown> shown = Play(GetParam().lang, GetParam().fileNumber, lastChoice);
    ASSERT_GT(shown.size(), 10u);
    for (const Shown& s : shown) {
      const std::string where = GetParam().lang + "/scn" + std::to_string(GetParam().fileNumber) +
                                ".txt:" + std::to_string(s.line + 1) + ": ";
      // A speaker who is not on stage talks from a place where no one stands.
      if (!s.positionKey.empty() && !s.faceUnderBox.empty()) {
        EXPECT_EQ(KeyOf(s.faceUnderBox), s.positionKey)
            << where << s.name << "'s name box stands over " << s.faceUnderBox;
      }
      for (const std::string& face : s.shortOfBottom)
        ADD_FAILURE() << where << face << " ends above the bottom of the background";
    }
  }
}

// The skies the art draws to continue each background: a tall screen shows the sky's lower part
// right above the background.
const std::map<std::string, std::string> kSkyAbove = {
    {"lumoxImg/bg/room", "lumoxImg/bg/sky_room"},
    {"lumoxImg/bg/street", "lumoxImg/bg/sky_town"},
    {"lumoxImg/bg/promenade", "lumoxImg/bg/sky_town"},
    {"lumoxImg/bg/roof", "lumoxImg/bg/sky_roof"},
    {"lumoxImg/bg/station", "lumoxImg/bg/sky_dusk"}};

TEST_P(DemoOnStage, EachBackgroundHasTheSkyDrawnToContinueIt) {
  for (const Shown& s : Play(GetParam().lang, GetParam().fileNumber, false)) {
    if (s.background.empty()) continue;
    const auto sky = kSkyAbove.find(s.background);
    ASSERT_NE(sky, kSkyAbove.end()) << s.background << " has no sky drawn for it";
    EXPECT_EQ(s.sky, sky->second) << GetParam().lang << "/scn" << GetParam().fileNumber
                                  << ".txt:" << s.line + 1 << ": above " << s.background;
  }
}

TEST(DemoCat, GoesByItsNameOnlyOnceSayaNamesIt) {
  for (const char* lang : {"jp", "en", "th"}) {
    SCOPED_TRACE(lang);
    const auto table =
        GString::Parse(playtest::ReadFile(StoryDir(lang) + "/GStrings.txt"), nullptr);
    const std::string kumo = table->CharName("K");
    int catLinesBefore = 0;
    for (const Shown& s : Play(lang, 1, false)) {
      if (s.text.find(kumo) != std::string::npos) break;  // the line that names the cat
      if (s.positionKey != "K") continue;
      ++catLinesBefore;
      EXPECT_FALSE(s.name.empty())
          << "line " << s.line + 1 << ": the cat speaks without a name box";
      EXPECT_NE(s.name, kumo) << "line " << s.line + 1 << ": the cat is named before Saya names it";
    }
    EXPECT_GT(catLinesBefore, 0) << "the cat never speaks before it is named";
  }
}

INSTANTIATE_TEST_SUITE_P(Story, DemoOnStage, testing::ValuesIn(demo::AllParts()),
                         [](const auto& info) { return demo::PartName(info.param); });

}  // namespace
