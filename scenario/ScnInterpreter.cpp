// The scenario interpreter: reads lines from the current line on, does what each line type says
// and queues the stage commands of the lines that show something. A run ends at a line that
// needs the player, at a line that queues its own continuation, at a part end, or at a halt: a
// malformed line, a target outside the file, a missing file or a cycle of jumps, each logged with
// file and line while the menu button comes back.
#include <string>

#include "persist/Save.h"
#include "platform/ContentNumber.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "scenario/GString.h"
#include "scenario/ScnEngine.h"
#include "scenario/ScnSteps.h"
#include "stage/AnimEngine.h"
#include "stage/GameObjects.h"
#include "stage/SceneHooks.h"

namespace {

/// How a line leaves the run.
enum class Next { Continue, Stop };

/// One run of the interpreter over the engine's text.
class Run {
 public:
  explicit Run(ScnEngine& e) : e_(e), sv_(e.Save->sv), anim_(*e.Anim), game_(*e.GameMain) {}

  void Go() {
    for (int passed = 0;; ++passed) {
      const int ln = sv_.Ln;
      if (passed == scn::kLineLimit) {
        return scn::Halt(e_, ln,
                         "passed 100000 lines without a line that waits: a cycle of jumps?");
      }
      if (ln < 0 || ln >= static_cast<int>(e_.text.size())) {
        return scn::Halt(
            e_, ln, "the line is outside the file (" + std::to_string(e_.text.size()) + " lines)");
      }
      auto line = e_.SplitLine(e_.text[ln]);
      if (!line) return scn::Halt(e_, ln, "not a line type, a tab and arguments");
      e_.Save->IsSkipSet(ln);
      sv_.Ln = ln + 1;
      if (Line(ln, line->type, line->prm) == Next::Stop) return;
    }
  }

 private:
  Next Line(int ln, int type, const std::string& prm) {
    switch (type) {
      case 1: return TitleCard(ln, prm);
      case 2: return Background(ln, prm);
      case 3: return Faces(ln, prm);
      case 4: return Dialogue(ln, prm);
      case 5: return Jump(ln, prm);
      case 6: return Choice(ln, prm);
      case 7: return Checked(ln, scn::CheckedJumpIf(e_, prm, why_));
      case 8: return Checked(ln, scn::CheckedJumpSwitch(e_, prm, why_));
      case 9: return PartEnd(ln, prm);
      case 10: return FileSwitch(ln, prm);
      case 11: return Sky(ln, prm);
      case 25: return Scroll(ln, prm);
      default: scn::Halt(e_, ln, "unknown line type " + std::to_string(type)); return Next::Stop;
    }
  }

  Next Malformed(int ln, const std::string& why) {
    scn::Halt(e_, ln, why);
    return Next::Stop;
  }

  /// A name that a save record keeps in a field of its own: "#" and "," would shift the fields.
  std::string RecordName(int ln, std::string name) {
    if (scn::Blank(name, "#,")) {
      scn::Error(e_, ln, "\"#\" or \",\" in a name replaced by a space: " + name);
    }
    return name;
  }

  /// A background or sky picture the line names; a missing one is the line's error, though the
  /// line still plays (the stage shows no picture).
  void Picture(int ln, const std::string& name, const char* what) {
    const std::string picture = "lumoxImg/bg/" + name;
    if (e_.Res && !e_.Res->exists(picture, plat::ResourceKind::Picture))
      scn::Error(e_, ln, std::string(what) + " picture \"" + picture + "\" not found");
  }

  void Queue(std::vector<std::string> commands) {
    for (std::string& c : commands) anim_.Add(std::move(c));
  }

  void ClearStage() {
    e_.Hooks->ClearScn(false);
    e_.ClearFace(false);
  }

  Next Continuation() {
    anim_.Add("$0 " + std::to_string(sv_.Ln));
    return Next::Stop;
  }

  Next TitleCard(int ln, const std::string& prm) {
    const auto p = scn::Split(prm, ',');
    if (p.size() < 3) return Malformed(ln, "a title card needs number, scene name and background");
    auto m = ks::ReadInt(p[0]);
    if (!m) return Malformed(ln, "title card number \"" + p[0] + "\" is not a number");
    std::string title = p[1];
    if (scn::Blank(title, "#")) {
      scn::Error(e_, ln, "\"#\" in a scene name replaced by a space: " + title);
    }
    const std::string bg = RecordName(ln, p[2]);
    Picture(ln, bg, "background");
    ClearStage();
    sv_.SaveName = title;
    sv_.Bg.Dir = 0;
    const int card = *m < 4 ? *m : *m - 3;
    Queue({"$22 3", "#29", "$20 " + bg, "$21 " + std::to_string(card) + "," + title, "$22 2", "#90",
           "$22 4", "#35", "$21 ", "$22 0"});
    if (*m >= 4) {
      anim_.SkyChg(bg);
      anim_.Add("#40");
    }
    return Continuation();
  }

  Next Background(int ln, const std::string& prm) {
    std::string bg = prm, extra;
    const bool hasExtra =
        prm.find(']') != std::string::npos && RE2::PartialMatch(prm, e_.regEn, &bg, &extra);
    bg = RecordName(ln, bg);
    if (hasExtra) extra = RecordName(ln, extra);
    ClearStage();
    sv_.Bg.Dir = 0;
    anim_.Add("$22 3");
    anim_.Add("#30");
    if (bg != "_") {
      Picture(ln, bg, "background");
      anim_.Add("$20 " + bg);
      anim_.Add("$27 6");
    }
    if (hasExtra) anim_.Add("$" + extra);
    anim_.Add("$22 1");
    anim_.Add("#23");
    anim_.Add("$22 0");
    return Continuation();
  }

  Next Faces(int ln, const std::string& prm) {
    if (!scn::PlaceFaces(e_, prm, true, why_)) return Malformed(ln, why_);
    return Next::Continue;
  }

  Next Dialogue(int ln, const std::string& prm) {
    if (game_.SerifuWaku) game_.SerifuWaku->setActive(true);
    if (game_.TalkWaku) game_.TalkWaku->setActive(true);
    std::string_view speaker, text;
    if (scn::MatchTab(prm, speaker, text)) {
      if (speaker != "/") {
        Speaker(std::string(speaker));
      } else if (game_.serifu) {
        // A continuation: the new text is revealed below what the previous line showed.
        anim_.Scn = game_.serifu->text + "\n";
      }
    } else if (scn::MatchNextTab(prm, text)) {
      if (game_.talk) game_.talk->text.clear();
      if (game_.TalkWaku) game_.TalkWaku->setActive(false);
    } else {
      return Malformed(ln, "a dialogue line needs a speaker field or a leading tab, then text");
    }
    const int next = sv_.Ln;
    if (e_.IsSkipOk == 0 || e_.IsSkipOk == 1) e_.IsSkipOk = e_.Save->IsSkip(next - 1) ? 1 : 0;
    // A line that leads into a choice is never skippable.
    if (next < static_cast<int>(e_.text.size()) && e_.text[next].starts_with('6')) e_.IsSkipOk = 0;
    e_.Hooks->DispSkip(true);
    e_.LineParms = sv_.Parms;
    e_.LineParmsLn = ln;
    e_.ScnNewLine(std::string(text));
    return Next::Stop;
  }

  /// The name box and the text's colour and place for a speaker field other than "/".
  void Speaker(const std::string& s) {
    int p = 0;
    std::string colorKey = s;
    if (e_.IsSkipOk != 2) {
      std::string name = s == "_" ? "" : s;
      std::string positionKey = name, shown, key;
      if (name.find(']') != std::string::npos && RE2::PartialMatch(name, e_.regEn, &shown, &key)) {
        name = shown;
        positionKey = key;
        colorKey = key == "." || key == "o" ? shown : key;
      }
      p = e_.TalkIchi(positionKey);
      e_.TalkDisp(name, colorKey, p);
    }
    if (game_.serifu) {
      game_.serifu->color = GString::GetInstance().GetChar(colorKey).ScnCol();
      game_.serifu->text.clear();
    }
    if (p >= 1 && p <= 5 && game_.RtSerifu)
      game_.RtSerifu->anchoredPosition = ScnEngine::SerifuXY[p];
  }

  Next Jump(int ln, const std::string& prm) {
    auto target = ks::ReadInt(prm);
    if (!target) return Malformed(ln, "jump target \"" + prm + "\" is not a line number");
    return JumpTo(ln, *target);
  }

  Next Checked(int ln, std::optional<int> target) {
    if (!target) return Malformed(ln, why_);
    return JumpTo(ln, *target);
  }

  /// A negative target goes on with the next line; one beyond the file is an error of this line.
  Next JumpTo(int ln, int target) {
    if (target >= static_cast<int>(e_.text.size())) {
      return Malformed(ln, scn::LeadsOutside("jump \"" + std::to_string(target) + "\"", target,
                                             scn::Where(e_, target).file, e_.text));
    }
    e_.ScnJump(target);
    return Next::Continue;
  }

  Next Choice(int ln, const std::string& prm) {
    e_.Hooks->DispMenuBtn(true);
    std::vector<std::string> choices = scn::Split(prm, '#');
    for (std::string& choice : choices) {
      if (choice.empty()) continue;
      const std::string written = choice;
      const std::size_t first = scn::DecodeAt(choice, 0).size;
      if (auto label = GString::GetInstance().Label(std::string_view(choice).substr(0, first))) {
        choice.replace(0, first, *label);
      }
      if (auto target = ChoiceTarget(choice);
          target && (*target < 0 || *target >= static_cast<int>(e_.text.size()))) {
        return Malformed(ln, scn::LeadsOutside("choice \"" + written + "\"", *target,
                                               scn::Where(e_, *target).file, e_.text));
      }
    }
    e_.Hooks->SelectBtn(choices);
    return Next::Stop;
  }

  /// The line a choice button leads to ("#" labels add 100), when the entry is well formed.
  static std::optional<int> ChoiceTarget(const std::string& choice) {
    const auto amp = choice.rfind('&');
    if (amp == std::string::npos) return std::nullopt;
    auto target = ks::ReadInt(std::string_view(choice).substr(amp + 1));
    if (target && choice.starts_with('#')) return ks::AddInts(*target, 100);
    return target;
  }

  Next PartEnd(int ln, const std::string& prm) {
    ClearStage();
    auto n = ks::ReadInt(prm);
    if (!n) return Malformed(ln, "part end \"" + prm + "\" is not a number");
    int& progress = e_.Save->SysVar[Save::Progress];
    switch (*n) {
      case 1:
      case 3: {
        const int reached = *n == 1 ? Save::Sc1End : Save::Sc2End;
        if (progress < reached) progress = reached;
        [[fallthrough]];
      }
      case 2: e_.Save->DataSave(); [[fallthrough]];
      case 4: e_.Hooks->ToTop(0); break;
      default: scn::Halt(e_, ln, "unknown part end " + std::to_string(*n)); break;
    }
    return Next::Stop;
  }

  Next FileSwitch(int ln, const std::string& prm) {
    const auto f = scn::Split(prm, '\t');
    auto part = ks::ReadInt(scn::FieldAt(f, 0));
    auto target = ks::ReadInt(scn::FieldAt(f, 1));
    if (!part || !target) return Malformed(ln, "a file switch needs a part and a line number");
    if (*part < 0 || *part > 2)
      return Malformed(ln, "part " + std::to_string(*part) + " is not 0, 1 or 2");
    // Reading the file reloads the stored read flags: keep the lines read since the last save.
    if (!e_.KeepReadFlags) e_.Save->SkipSave();
    const scn::Place from = scn::Where(e_, ln);  // the file that holds this line
    if (!e_.ReadScenario(*part))
      return Malformed(ln, "the scenario file of part " + f[0] + " could not be read");
    if (*target < 0 || *target >= static_cast<int>(e_.text.size())) {
      scn::Halt(e_, from,
                scn::LeadsOutside("file switch to part " + f[0], *target,
                                  scn::Where(e_, *target).file, e_.text));
      return Next::Stop;
    }
    sv_.Ln = *target;
    return Next::Continue;
  }

  Next Sky(int ln, const std::string& prm) {
    const auto p = scn::Split(prm, ',');
    auto n = ks::ReadInt(scn::FieldAt(p, 1));
    if (!n) return Malformed(ln, "a sky line needs a name and a number");
    if (*n == 0 && p.size() < 4)
      return Malformed(ln, "sky line 0 needs name, 0, height and layout");
    const std::string sky = RecordName(ln, p[0]);
    if (*n == 2 || *n == 3) Picture(ln, sky, "background");
    else if (*n == 0 || *n == 4 || (*n == 1 && sky != ".")) Picture(ln, sky, "sky");
    ClearStage();
    e_.Hooks->DispNxtBtn(false);
    const std::string& a = scn::FieldAt(p, 2);
    const std::string& b = scn::FieldAt(p, 3);
    switch (*n) {
      case 0: Queue({"$22 4", "#29", "$27 0 " + sky + " " + a, "$27 " + b, "$22 1", "#29"}); break;
      case 1:
        Queue({"$27 0 " + (sky == "." ? std::string("sky") : sky) + " 1", "$27 1", "$28 1", "#68",
               "$27 2"});
        break;
      case 2: Queue({"$27 2", "$20 " + sky, "$28 2", "#68", "$27 1"}); break;
      case 3: Queue({"$27 1", "$28 1", "#160", "$20 " + sky, "$28 2", "#50", "$27 1"}); break;
      case 4: Queue({"$27 0 " + sky + " 2", "$27 4", "$28 4", "#130", "$27 5"}); break;
      default: break;
    }
    return Continuation();
  }

  Next Scroll(int ln, const std::string& prm) {
    const auto p = scn::Split(prm, ',');
    // The width belongs to a new wide background; "." keeps the current one.
    if (p.size() < 3 || (p[0] != "." && p.size() < 4)) {
      return Malformed(ln, "a scroll line needs background, page, move and width");
    }
    auto d = ks::ReadInt(p[1]);
    auto b = ks::ReadInt(p[2]);
    if (!d || !b) return Malformed(ln, "scroll page or move is not a number");
    auto shown = ks::AddInts(*d, 10);
    auto moved = ks::AddInts(*b, 10);
    auto last = ks::AddInts(*d, *b == 4 ? 11 : *b == 3 ? 9 : 10);
    if (!shown || !moved || !last) return Malformed(ln, "scroll page or move is out of range");
    const bool newBg = p[0] != ".";
    if (newBg) {
      const std::string bg = RecordName(ln, p[0]);
      Picture(ln, bg, "background");
      ClearStage();
      anim_.Add("$22 3");
      anim_.Add("#29");
      anim_.Add("$20 " + bg);
      anim_.Add("$26 " + p[3]);
    }
    anim_.Add("$27 " + std::to_string(*shown));
    anim_.Add("$28 " + std::to_string(*moved));
    if (*b != 9) anim_.Add("#70");
    anim_.Add("$27 " + std::to_string(*last));
    if (newBg) {
      anim_.Add("$22 1");
      anim_.Add("#29");
    }
    return Continuation();
  }

  ScnEngine& e_;
  SvUnit& sv_;
  AnimEngine& anim_;
  GameObjects& game_;
  std::string why_;
};

}  // namespace

void ScnEngine::ScnStart() {
  if (!Save || !Anim || !GameMain || !Hooks || !World) {
    plat::logError("ScnStart: the scenario engine is not bound to a game scene");
    return;
  }
  Run(*this).Go();
}

int ScnEngine::JumpIf(std::string prm) {
  std::string why;
  auto target = scn::CheckedJumpIf(*this, prm, why);
  if (!target) scn::Error(*this, Save->sv.Ln - 1, why);
  return target.value_or(-1);
}

int ScnEngine::JumpSwitch(std::string prm) {
  std::string why;
  auto target = scn::CheckedJumpSwitch(*this, prm, why);
  if (!target) scn::Error(*this, Save->sv.Ln - 1, why);
  return target.value_or(-1);
}
