// Dialogue presentation: a dialogue text becomes one text chunk per character (labels expanded),
// pauses after punctuation and the effects of its bracket tokens (their units are in
// StatementToken.cpp), ending with the wait for the player; the name box is shown at the
// speaker's stage position.
#include <string>

#include "persist/Save.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "scenario/GString.h"
#include "scenario/ScnEngine.h"
#include "scenario/ScnReveal.h"
#include "scenario/ScnSteps.h"
#include "scenario/StatementUnit.h"
#include "stage/AnimEngine.h"
#include "stage/DriverPort.h"
#include "stage/GameObjects.h"
#include "stage/TextPace.h"

namespace {

/// Queues one dialogue text for the engine; stops at the first malformed token.
class Presentation : public scn::RevealSteps {
 public:
  Presentation(ScnEngine& e, int ln) : e_(e), anim_(*e.Anim), game_(*e.GameMain), ln_(ln) {}

  /// False when the text is malformed (`why` says how); what was queued stays queued.
  bool Queue(const scn::Dialogue& d) {
    if (d.directive) scn::ApplyDirective(e_, *d.directive);
    if (game_.UrokoImg && game_.serifu) game_.UrokoImg->color = game_.serifu->color;
    if (!scn::WalkReveal(d, GString::GetInstance(), e_.MWait, *this)) return false;
    if (d.bad) return Fail(d.bad->reason);
    anim_.Add("$0 -1");
    return true;
  }

  void Chunk(std::string chunk) override { anim_.Add(std::move(chunk)); }

  void Pause(int ticks) override {
    const int paced = PauseTicks(PlayerTextSpeed(), ticks);
    if (paced > 0) anim_.Add("#" + std::to_string(paced));
  }

  const std::string& why() const { return why_; }

 private:
  bool Fail(std::string why) {
    why_ = std::move(why);
    return false;
  }

  bool Token(const scn::Token& token) override {
    scn::TokenPlay run{e_, anim_, ln_, {}};
    if (scn::TokenFor(token.code).play(run, token)) return true;
    return Fail(std::move(run.why));
  }

  ScnEngine& e_;
  AnimEngine& anim_;
  GameObjects& game_;
  int ln_;
  std::string why_;
};

}  // namespace

void ScnEngine::ScnNewLine(std::string arg) {
  std::vector<std::string> errors;
  const scn::Dialogue d = scn::ReadDialogueText(arg, errors);
  // The interpreter advances Ln before it plays a line, so the line being played is one behind.
  const int ln = Save->sv.Ln - 1;
  scn::LogFindings(*this, ln, errors);
  Present(d, ln);
}

void ScnEngine::Present(const scn::Dialogue& d, int ln) {
  LineBase = Anim->Scn;
  Presentation presentation(*this, ln);
  if (!presentation.Queue(d)) scn::Halt(*this, ln, presentation.why());
}

int ScnEngine::TalkIchi(const std::string& talk) {
  if (talk == "N" || talk.empty() || talk == "0") return 3;
  if (int p = FaceIchi(talk); p >= 0) return p;
  if (int p = FaceIchi("o"); p >= 0) return p;
  scn::Warning(*this, Save->sv.Ln - 1, "Face " + talk + " が見つからなかった。");
  return -1;
}

void ScnEngine::TalkDisp(const std::string& talk, const std::string& talkFact, int ichi) {
  plat::SceneObject* box = GameMain->TalkWaku;
  if (talk.empty()) {
    if (box) box->setActive(false);
    return;
  }
  // A speaker who stands nowhere, with no placeholder face either, still gets a box: at the
  // place of position 0, which stands for no position, showing the speaker's own name. Keeping
  // the box as it was would give the line to whoever spoke before.
  if (ichi < 0) {
    const scn::Place at = scn::Where(*this, Save->sv.Ln - 1);
    plat::logAt(plat::LogLevel::Diagnostic, at.file, at.line, "喋る人が見つからない:" + talk);
    ichi = 0;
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
