// A saved game against play: a game saved on a dialogue line and resumed in a fresh game scene
// shows that line with the save record, backdrop, overlays and faces that play showed there, and
// after a pan back down both show the same again.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "tests/interp/StageCases.h"
#include "tools/ScnPacker.h"

namespace {

using stagecases::Settle;
using stagecases::Snapshot;

constexpr int kSlot = 3;

/// Pans down to the background from whatever is in view, naming no picture: the background
/// that comes into view is the one the stage already holds.
const Lines kPanBack = {"4\t_\t[28 2]back"};

/// What a game shows on the saved line and on the line after it, the pan back.
struct Shown {
  std::string saved, back;
};

/// What no save record holds, by the case's first line: a resumed game shows the scene layout's
/// own. A window directive's place of the dialogue window lasts until the next directive; a
/// resumed game opens the curtain.
const std::map<std::string, std::string> kNotRecorded = {{"4\t_\t[16 1]Top", "window "},
                                                         {"4\t_\t[022 3]x", "Curtain "},
                                                         {"4\t_\t[22 2]x", "Curtain "},
                                                         {"4\t_\t[22 11]x", "Curtain "}};

/// The stage and the line the save record goes on with, less what `unrecorded` begins. Parameter
/// 1 is left out: a resumed game, like a new one, takes it from the progress variable.
std::string Screen(InterpWorld& w, const std::string& unrecorded) {
  SvUnit& sv = w.sv();
  const int progress = std::exchange(sv.Parms[1], 0);
  std::istringstream snapshot(Snapshot(w));
  sv.Parms[1] = progress;
  std::string s = "Season " + std::to_string(sv.Season) + " Ln " + std::to_string(sv.Ln) + "\n";
  for (std::string line; std::getline(snapshot, line);)
    if (unrecorded.empty() || !line.starts_with(unrecorded)) s += line + "\n";
  return s;
}

/// Plays on to dialogue line `line` and lets it play out: what the stage shows there.
std::string ShownAt(InterpWorld& w, int line, const std::string& unrecorded) {
  EXPECT_TRUE(w.PlayTo(line)) << line;
  Settle(w);
  return Screen(w, unrecorded);
}

/// The stored records a save leaves: the slot, its music and the system data.
struct Stored {
  std::string slot, music, system;
};

/// Plays to the dialogue line `s.resume`, saves into the slot there, then plays the pan back.
Shown Played(const stagecases::Scenario& s, const std::string& unrecorded, Stored& stored) {
  InterpWorld w;
  w.Begin(s.lines, {});
  Shown shown;
  shown.saved = ShownAt(w, s.resume, unrecorded);
  w.sv().DataSave(kSlot, w.scn().CurrentSavePoint());
  Save::Instance().DataSave();
  stored = {w.store->get(SvUnit::Key(kSlot)), w.store->get(Save::MusicKey(kSlot)),
            w.store->get(Save::SystemKey)};
  shown.back = ShownAt(w, s.resume + 1, unrecorded);
  return shown;
}

/// A fresh game scene over the stored records, part one's file holding the scenario, that
/// resumes the slot; then the pan back.
Shown Resumed(const stagecases::Scenario& s, const std::string& unrecorded, const Stored& stored) {
  std::string text;
  for (const std::string& line : s.lines) text += line + "\n";
  std::string error;
  const std::optional<PackedScn> packed = PackScn(text, 1, error);
  EXPECT_TRUE(packed) << error;
  InterpWorld w([&](StageWorld& fresh) {
    fresh.resources.putFile("lumoxImg/scn_jp/scn1_c", packed ? packed->scnC : "");
    fresh.store->set(SvUnit::Key(kSlot), stored.slot);
    fresh.store->set(Save::MusicKey(kSlot), stored.music);
    fresh.store->set(Save::SystemKey, stored.system);
    Save& save = Save::Instance();
    save.DataLoad();
    save.UnitsDt[kSlot].DataLoad(kSlot);
    save.ExecScn = kSlot;
  });
  return {ShownAt(w, s.resume, unrecorded), ShownAt(w, s.resume + 1, unrecorded)};
}

TEST(ResumeAgreesWithPlay, OnEveryLineTypeTokenAndOpcodeTheSkipPasses) {
  for (const stagecases::StageCase& c : stagecases::Cases()) {
    const stagecases::Scenario s = stagecases::Assemble(c, kPanBack);
    const std::string what = c.lines.front();
    const auto unrecorded = kNotRecorded.find(what);
    const std::string left = unrecorded == kNotRecorded.end() ? "" : unrecorded->second;
    Stored stored;
    const Shown played = Played(s, left, stored);
    const Shown resumed = Resumed(s, left, stored);
    EXPECT_EQ(resumed.saved, played.saved) << what << ": on the saved line";
    EXPECT_EQ(resumed.back, played.back) << what << ": after the pan back";
  }
}

}  // namespace
