// Dialogue presentation: a dialogue text becomes one text chunk per character (labels expanded),
// pauses after punctuation and the effects of its bracket tokens, ending with the wait for the
// player; the name box is shown at the speaker's stage position.
#include <cmath>
#include <limits>
#include <string>

#include "persist/Save.h"
#include "platform/ContentNumber.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "scenario/GString.h"
#include "scenario/ScnEngine.h"
#include "scenario/ScnSteps.h"
#include "stage/AnimEngine.h"
#include "stage/GameObjects.h"
#include "stage/SceneHooks.h"

namespace {

/// Queues one dialogue text for the engine; stops at the first malformed token.
class Presentation {
 public:
  explicit Presentation(ScnEngine& e) : e_(e), anim_(*e.Anim), game_(*e.GameMain) {}

  /// False when the text is malformed (`why` says how); what was queued stays queued.
  bool Queue(std::string arg) {
    if (!Directive(arg)) return false;
    if (game_.UrokoImg && game_.serifu) game_.UrokoImg->color = game_.serifu->color;
    GString& table = GString::GetInstance();
    for (std::size_t i = 0; i < arg.size();) {
      if (arg[i] == '[') {
        const std::size_t close = arg.find(']', i + 1);
        if (close == std::string::npos) return Fail("\"[\" without a closing \"]\"");
        if (!Token(arg.substr(i + 1, close - i - 1))) return false;
        i = close + 1;
        continue;
      }
      const scn::CodePoint cp = scn::DecodeAt(arg, i);
      const char32_t ch = cp.value == U'#' ? U'\n' : cp.value;
      const std::string chunk = Chunk(arg, i, cp, ch);
      if (auto label = table.Label(chunk)) {
        for (std::size_t k = 0; k < label->size();) {
          const std::size_t size = scn::DecodeAt(*label, k).size;
          anim_.Add(label->substr(k, size));
          k += size;
        }
      } else {
        anim_.Add(chunk);
      }
      i += cp.size;
      // The last character of the text never pauses.
      if (auto pause = e_.MWait.find(ch); pause != e_.MWait.end() && i < arg.size()) {
        anim_.Add("#" + std::to_string(pause->second));
      }
    }
    anim_.Add("$0 -1");
    return true;
  }

  const std::string& why() const { return why_; }

 private:
  /// The text chunk of one character: "#" breaks the line, a broken byte shows as U+FFFD.
  static std::string Chunk(const std::string& arg, std::size_t i, scn::CodePoint cp, char32_t ch) {
    if (ch == U'\n') return "\n";
    if (cp.value == U'\uFFFD' && cp.size == 1) return "\uFFFD";
    return arg.substr(i, cp.size);
  }

  bool Fail(std::string why) {
    why_ = std::move(why);
    return false;
  }

  /// A leading [16 n] moves the windows, a leading [14 key] recolours the texts.
  bool Directive(std::string& arg) {
    std::string code, value, rest;
    if (!arg.starts_with('[') || !RE2::PartialMatch(arg, e_.regEn0, &code, &value, &rest))
      return true;
    const auto n = ks::ReadInt(code);
    if (n == 16) {
      auto place = ks::ReadInt(value);
      if (!place) return Fail("window place \"" + value + "\" is not a number");
      arg = rest;
      WindowAt(*place);
    } else if (n == 14) {
      arg = rest;
      const GChars& c = GString::GetInstance().GetChar(value);
      if (game_.talk) game_.talk->color = c.TalkCol();
      if (game_.serifu) game_.serifu->color = c.ScnCol();
    }
    return true;
  }

  void WindowAt(int n) {
    const bool top = n != 0;
    if (game_.SerifuWaku) {
      game_.SerifuWaku->rect.anchoredPosition = top ? plat::Vec2{0, 310} : plat::Vec2{0, -341};
      game_.SerifuWaku->rect.sizeDelta = top ? plat::Vec2{450, 150} : plat::Vec2{450, 240};
    }
    if (game_.RtSerifu)
      game_.RtSerifu->anchoredPosition = top ? plat::Vec2{25, -70} : plat::Vec2{25, -18};
    if (game_.NxtBtn)
      game_.NxtBtn->rect.anchoredPosition = top ? plat::Vec2{0, 273} : plat::Vec2{0, -460};
    if (!top) return;
    if (n < 1 || n > 5) {
      // The window still moves; the name box has no place for this number.
      scn::Error(e_, e_.Save->sv.Ln - 1,
                 "name box position " + std::to_string(n) + " is outside 1 to 5");
    } else if (game_.TalkWaku) {
      game_.TalkWaku->rect.anchoredPosition = {static_cast<float>(ScnEngine::TalkX[n]), 220};
    }
  }

  bool Token(const std::string& inner) {
    auto token = scn::ReadToken(inner);
    if (!token) return Fail("token [" + inner + "] has no numeric code");
    switch (static_cast<ScnEngine::EfCmd>(token->code)) {
      case ScnEngine::EfCmd::Flag: return scn::SetFlag(e_, token->arg, why_);
      case ScnEngine::EfCmd::Param:
      case ScnEngine::EfCmd::H: return scn::ChangeParam(e_, token->arg, true, why_);
      case ScnEngine::EfCmd::Wait: return Wait(token->arg);
      case ScnEngine::EfCmd::M: return SpeechMark(token->arg);
      case ScnEngine::EfCmd::N:
        e_.IsSkipOk = -1;
        e_.Hooks->DispMenuBtn(false);
        e_.Hooks->DispSkip(false);
        return true;
      case ScnEngine::EfCmd::SysF: {
        auto index = ks::ReadInt(token->arg);
        if (!index || *index < 0 || *index >= static_cast<int>(e_.Save->SysFlg.size())) {
          return Fail("system flag \"" + token->arg + "\" is outside 0 to 4");
        }
        e_.Save->SysFlg[*index] = 1;
        return true;
      }
      default: anim_.Add("$" + inner); return true;
    }
  }

  bool Wait(const std::string& arg) {
    auto ticks = ks::ReadDecimal(arg);
    if (!ticks) return Fail("wait \"" + arg + "\" is not a number");
    float t = *ticks;
    if (e_.World->input().platform == plat::PlatformKind::Ios) t /= 2;
    t = std::trunc(t);
    if (std::fabs(t) > static_cast<float>(std::numeric_limits<int>::max() / 2)) {
      return Fail("wait \"" + arg + "\" is too long");
    }
    anim_.Add("#" + std::to_string(static_cast<int>(t)));
    return true;
  }

  /// [7 who kind]: the speech mark at the face of who; an absent speaker queues nothing.
  bool SpeechMark(const std::string& arg) {
    const auto space = arg.find(' ');
    if (space == std::string::npos) return Fail("speech mark \"" + arg + "\" needs who and kind");
    const std::string who = arg.substr(0, space);
    const int p = e_.TalkIchi(who);
    if (p < 0 || p > 5) {
      scn::Error(e_, e_.Save->sv.Ln - 1,
                 "speech mark for " + who + ", who stands nowhere: nothing shown");
      return true;
    }
    anim_.Add("$7 " + std::to_string(ScnEngine::FaceX[p]) + " " + arg.substr(space + 1) + " " +
              who);
    return true;
  }

  ScnEngine& e_;
  AnimEngine& anim_;
  GameObjects& game_;
  std::string why_;
};

}  // namespace

void ScnEngine::ScnNewLine(std::string arg) {
  Presentation presentation(*this);
  if (!presentation.Queue(std::move(arg))) scn::Halt(*this, Save->sv.Ln - 1, presentation.why());
}

int ScnEngine::TalkIchi(std::string talk) {
  if (talk == "N" || talk.empty() || talk == "0") return 3;
  if (int p = FaceIchi(talk); p >= 0) return p;
  if (int p = FaceIchi("o"); p >= 0) return p;
  scn::Warning(*this, Save->sv.Ln - 1, "Face " + talk + " が見つからなかった。");
  return -1;
}

void ScnEngine::TalkDisp(std::string talk, std::string talkFact, int ichi) {
  plat::SceneObject* box = GameMain->TalkWaku;
  if (talk.empty()) {
    if (box) box->setActive(false);
    return;
  }
  if (ichi < 0) {
    plat::logDiagnostic("喋る人が見つからない:" + talk);
    return;
  }
  if (ichi > 5) {
    scn::Error(*this, Save->sv.Ln - 1, "no name box place " + std::to_string(ichi));
    return;
  }
  if (box) {
    box->setActive(true);
    box->rect.anchoredPosition = {static_cast<float>(TalkX[ichi]), static_cast<float>(TalkY[ichi])};
  }
  if (plat::Text* name = GameMain->talk) {
    GString& table = GString::GetInstance();
    name->color = table.GetChar(talkFact).TalkCol();
    name->text = table.CharName(talk);
  }
  if (LastTalk != talk) {
    LastTalk = talk;
    if (box && box->animator()) box->animator()->play("Wide");
  }
}
