// The fast skip: runs through the lines read before without playing them, rebuilding the state
// they leave in the save record (background, faces, flags and parameters, scene name, scroll
// page), then puts background and sky in place and sets the line the interpreter resumes at.
//
// The skip stops at the first unread line, at a line that needs the player or ends or switches
// the part, and at a malformed line; the interpreter then plays (or reports) that line.
#include <array>
#include <string>

#include "persist/Save.h"
#include "platform/ContentNumber.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "scenario/ScnEngine.h"
#include "scenario/ScnSteps.h"
#include "stage/AnimEngine.h"
#include "stage/SceneHooks.h"

namespace {

constexpr float kScreenW = 768;
constexpr float kScreenH = 1148;

class Skip {
 public:
  explicit Skip(ScnEngine& e) : e_(e), sv_(e.Save->sv), bg_(e.Save->sv.Bg), anim_(*e.Anim) {}

  /// The stop line: the first line that is not passed.
  int Run(int ln) {
    const int size = static_cast<int>(e_.text.size());
    for (int passed = 0; passed < scn::kLineLimit; ++passed) {
      if (ln < 0 || ln >= size || !e_.Save->IsSkip(ln)) return ln;
      auto line = e_.SplitLine(e_.text[ln]);
      if (!line) return ln;
      auto next = Pass(ln, line->type, line->prm);
      // A target beyond the file stops at the line that jumps, which the interpreter reports.
      if (!next || *next >= size) return ln;
      ln = *next;
    }
    scn::Error(e_, ln, "the skip passed 100000 lines: a cycle of jumps?");
    return ln;
  }

  void PlaceBackground() {
    anim_.BgChg(bg_.BgName);
    switch (bg_.Dir) {
      case 0:
      case 3:
        anim_.BgRtSet({0, 0}, {kScreenW, kScreenH});
        anim_.SkyRtSet({0, kScreenH}, {kScreenW, kScreenH});
        if (bg_.Dir == 3) anim_.Add("$" + bg_.SkyName);
        break;
      case 1:
        anim_.BgRtSet({0, kScreenH}, {kScreenW, kScreenH});
        anim_.SkyChg(bg_.SkyName);
        if (bg_.Len == 1) anim_.SkyRtSet({0, 0}, {kScreenW, kScreenH});
        else anim_.SkyRtSet({0, -575}, {kScreenW, 2 * kScreenH});
        break;
      case 2: {
        bg_.Now = anim_.Scroll_x;
        const float page = static_cast<float>(anim_.Scroll_x);
        const float len = static_cast<float>(bg_.Len);
        anim_.BgRtSet({-kScreenW * page - kScreenW / 2, 0}, {kScreenW * len, kScreenH});
        anim_.SkyRtSet({0, kScreenH}, {kScreenW, kScreenH * len});
        break;
      }
      default: break;
    }
  }

  /// The line the interpreter resumes at, from the stop line.
  int ResumeLine(int ln) const {
    const int size = static_cast<int>(e_.text.size());
    if (ln < 0 || ln >= size) return ln;
    auto fields = scn::Split(e_.text[ln], '\t');
    if (fields[0] == "11") return ln + 1;
    if (fields[0] == "6" && ln > 0) fields = scn::Split(e_.text[--ln], '\t');
    // A continued text resumes where it began, at most two lines earlier.
    for (int back = 0; back < 2 && ln > 0 && scn::FieldAt(fields, 1) == "/"; ++back) {
      fields = scn::Split(e_.text[--ln], '\t');
    }
    return ln;
  }

  /// Puts the parameters back as they were before the resume line's tokens, which the
  /// interpreter applies again when it replays that line.
  void RestoreParms(int resume) const {
    const Before* latest = nullptr;
    for (const Before& b : recent_) {
      if (b.ln == resume && (!latest || b.order > latest->order)) latest = &b;
    }
    if (latest) sv_.Parms = latest->parms;
    else if (resume == e_.LineParmsLn) sv_.Parms = e_.LineParms;
  }

 private:
  /// The parameters before a dialogue line's tokens, for the last few dialogue lines passed.
  struct Before {
    int ln = -1;
    int order = 0;
    std::array<int, SvUnit::ParmCount> parms{};
  };

  void Remember(int ln) {
    recent_[passed_ % recent_.size()] = {ln, passed_, sv_.Parms};
    ++passed_;
  }

  /// Rebuilds what line ln leaves behind; the line to go on with, or nothing to stop here.
  std::optional<int> Pass(int ln, int type, const std::string& prm) {
    const int next = ln + 1;
    switch (type) {
      case 1: {
        const auto p = scn::Split(prm, ',');
        e_.ClearFace(false);
        bg_.Dir = 0;
        sv_.SaveName = scn::FieldAt(p, 1);
        scn::Blank(sv_.SaveName, "#");
        bg_.BgName = Name(scn::FieldAt(p, 2));
        // A card of number 4 or more changes the sky too.
        if (auto m = ks::ReadInt(p[0]); m && *m >= 4) bg_.SkyName = bg_.BgName;
        return next;
      }
      case 2: {
        std::string bg = prm, extra;
        e_.Hooks->ClearScn(false);
        e_.ClearFace(false);
        bg_.Dir = 0;
        if (prm.find(']') != std::string::npos && RE2::PartialMatch(prm, e_.regEn, &bg, &extra)) {
          bg_.Dir = 3;
          bg_.SkyName = Name(extra);
        }
        if (bg != "_") bg_.BgName = Name(bg);
        return next;
      }
      case 3: {
        std::string why;
        if (!scn::PlaceFaces(e_, prm, false, why)) return std::nullopt;
        return next;
      }
      case 4: Remember(ln); return Dialogue(prm) ? std::optional<int>(next) : std::nullopt;
      case 5: {
        auto target = ks::ReadInt(prm);
        if (!target) return std::nullopt;
        return *target < 0 ? next : *target;
      }
      case 7: {
        std::string why;
        auto target = scn::CheckedJumpIf(e_, prm, why);
        if (!target) return std::nullopt;
        return *target >= 1 ? *target : next;
      }
      case 8: {
        std::string why;
        auto target = scn::CheckedJumpSwitch(e_, prm, why);
        if (!target) return std::nullopt;
        return *target < 0 ? next : *target;
      }
      // A choice needs the player; a part end or file switch is left to the interpreter.
      case 6:
      case 9:
      case 10: return std::nullopt;
      case 11: return Sky(prm) ? std::optional<int>(next) : std::nullopt;
      case 25: return Scroll(prm) ? std::optional<int>(next) : std::nullopt;
      default: return next;
    }
  }

  /// A name for the save record, without the characters that would shift its fields.
  static std::string Name(std::string name) {
    scn::Blank(name, "#,");
    return name;
  }

  bool Sky(const std::string& prm) {
    const auto p = scn::Split(prm, ',');
    auto n = ks::ReadInt(scn::FieldAt(p, 1));
    if (!n) return false;
    e_.ClearFace(false);
    const std::string name = Name(p[0]);
    if (*n == 1) {
      bg_.SkyName = name == "." ? "sky" : name;
      bg_.Dir = 1;
      bg_.Len = 1;
    } else if (*n == 2) {
      bg_.BgName = name;
      bg_.Dir = 0;
    } else if (*n == 4) {
      bg_.SkyName = name;
      bg_.Dir = 1;
      bg_.Len = 2;
      bg_.Now = 5;
    } else if (*n == 0) {
      // The layout commands this line queues in play.
      Record("27 0 " + name + " " + scn::FieldAt(p, 2));
      Record("27 " + scn::FieldAt(p, 3));
    } else if (*n == 3) {
      // Up into the sky and back down onto the new background.
      bg_.BgName = name;
      bg_.Dir = 0;
    }
    return true;
  }

  bool Scroll(const std::string& prm) {
    const auto p = scn::Split(prm, ',');
    auto page = ks::ReadInt(scn::FieldAt(p, 1));
    auto move = ks::ReadInt(scn::FieldAt(p, 2));
    if (!page || !move) return false;
    auto last = ks::AddInts(*page, *move == 4 ? 1 : *move == 3 ? -1 : 0);
    if (!last) return false;
    if (p[0] != ".") {
      auto len = ks::ReadInt(scn::FieldAt(p, 3));
      if (!len) return false;
      e_.ClearFace(false);  // as play does for a new wide background
      bg_.BgName = Name(p[0]);
      bg_.Dir = 2;
      bg_.Len = *len;
    }
    anim_.Scroll_x = *last;
    return true;
  }

  /// Applies the bracket tokens of a dialogue line; false to stop at the line.
  bool Dialogue(const std::string& prm) {
    // Most lines carry no token; a line with neither a speaker field and text nor a leading tab
    // and text is malformed and stops the skip.
    if (prm.find('[') == std::string::npos) {
      std::string_view speaker, text;
      return scn::MatchTab(prm, speaker, text) || scn::MatchNextTab(prm, text);
    }
    auto text = scn::DialogueText(prm);
    if (!text) return false;
    for (std::size_t i = text->find('['); i != std::string::npos; i = text->find('[', i)) {
      const std::size_t close = text->find(']', i + 1);
      if (close == std::string::npos) return false;
      const std::string_view inner = std::string_view(*text).substr(i + 1, close - i - 1);
      auto token = scn::ReadToken(inner);
      if (!token || !Token(*token, inner)) return false;
      i = close + 1;
    }
    return true;
  }

  bool Token(const scn::Token& token, std::string_view inner) {
    std::string why;
    switch (static_cast<ScnEngine::EfCmd>(token.code)) {
      case ScnEngine::EfCmd::Flag: return scn::SetFlag(e_, token.arg, why);
      case ScnEngine::EfCmd::Param:
      case ScnEngine::EfCmd::H: return scn::ChangeParam(e_, token.arg, false, why);
      case ScnEngine::EfCmd::Look: Look(token.arg); return true;
      case ScnEngine::EfCmd::Direct: Direct(token.arg); return true;
      case ScnEngine::EfCmd::N:
        e_.IsSkipOk = -1;
        e_.Hooks->DispMenuBtn(false);
        e_.Hooks->DispSkip(false);
        return false;
      default: Record(inner); return true;
    }
  }

  /// What a stage command leaves in the background record and the scroll page, without its
  /// pictures or tweens: the commands of tokens, and those of the sky lines of kinds 0.
  void Record(std::string_view command) {
    const auto f = scn::Split(command, ' ');
    auto op = ks::ReadInt(f[0]);
    auto n = ks::ReadInt(scn::FieldAt(f, 1));
    if (!op) return;
    switch (*op) {
      case 20:
        if (f.size() >= 2) bg_.BgName = Name(f[1]);
        break;
      case 22:
        if (n == 6) bg_.Dir = 3;
        if (n == 6 || n == 7) bg_.SkyName = n == 6 ? "22 6" : "22 0";
        break;
      case 24:
        if (f.size() >= 4 && ks::ReadDecimal(f[2]) && ks::ReadDecimal(f[3])) {
          bg_.Dir = 3;
          bg_.SkyName = Name("24 " + f[1] + " " + f[2] + " " + f[3]);
        }
        break;
      case 26:
        if (n && ks::ReadDecimal(f[1])) {
          bg_.Dir = 2;
          bg_.Len = *n;
          bg_.Now = 0;
        }
        break;
      case 27:
        if (n) Layout(*n, f);
        break;
      case 28:
        if (n && *n >= 10) {
          const int step = *n == 13 ? -1 : *n == 14 ? 1 : 0;
          if (auto page = ks::AddInts(anim_.Scroll_x, step)) anim_.Scroll_x = bg_.Now = *page;
        }
        break;
      default: break;
    }
  }

  void Layout(int sub, const std::vector<std::string>& f) {
    if (sub >= 10) {
      anim_.Scroll_x = bg_.Now = sub - 10;
      return;
    }
    switch (sub) {
      case 0:
        if (auto len = ks::ReadInt(scn::FieldAt(f, 3)); len && f.size() >= 3) {
          bg_.SkyName = Name(f[2]);
          bg_.Len = *len;
        }
        break;
      case 1: bg_.Dir = 0; break;
      case 2:
        bg_.Dir = 1;
        bg_.Len = 1;
        bg_.Now = 2;
        break;
      case 5:
        bg_.Dir = 1;
        bg_.Len = 2;
        bg_.Now = 5;
        break;
      case 6: bg_.SkyName = "sky"; break;
      default: break;
    }
  }

  /// [5 who code]: the speaker's face takes the face code, placed without effects.
  void Look(const std::string& arg) {
    const auto fields = scn::Split(arg, ' ');
    const std::string& who = fields[0];
    const std::string& code = scn::FieldAt(fields, 1);
    const int p = e_.TalkIchi(who);
    if (p < 0 || p > 5 || code.empty()) {
      scn::Error(e_, sv_.Ln, "expression \"" + arg + "\" for nobody on stage skipped");
      return;
    }
    e_.SetFace(std::to_string(p) + "&" + code, false);
  }

  /// [6 who sub]: exits 3 and 4 clear positions 1 and 2, as the face motion does.
  void Direct(const std::string& arg) {
    const auto fields = scn::Split(arg, ' ');
    const std::string& sub = scn::FieldAt(fields, 1);
    if (sub == "3") e_.ClearFace1(1);
    if (sub == "4") e_.ClearFace1(2);
  }

  ScnEngine& e_;
  SvUnit& sv_;
  BgInfo& bg_;
  AnimEngine& anim_;
  // Resuming steps back at most three lines (a choice's question, two continuations).
  std::array<Before, 4> recent_{};
  int passed_ = 0;
};

}  // namespace

void ScnEngine::Skipping() {
  if (!Save || !Anim || !GameMain || !Hooks || !World) {
    plat::logError("Skipping: the scenario engine is not bound to a game scene");
    return;
  }
  Anim->ClearCmd();
  Hooks->ClearScn(false);
  ClearFace(false);
  Skip skip(*this);
  const int stop = skip.Run(Save->sv.Ln);
  skip.PlaceBackground();
  Save->sv.Ln = skip.ResumeLine(stop);
  skip.RestoreParms(Save->sv.Ln);
  IsSkipOk = 0;
}
