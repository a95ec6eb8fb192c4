#include "scenario/ScnEngine.h"

#include <cassert>
#include <utility>

#include "persist/Save.h"
#include "platform/ContentNumber.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Utf8.h"
#include "platform/World.h"
#include "scenario/ScnFile.h"
#include "scenario/TextCodec.h"
#include "stage/AnimEngine.h"

ScnEngine::ScnEngine()
    : MWait{{U'\u3002', 15}, {U'\u3001', 5},  {U'\u2026', 7},  {U'\u301C', 8},
            {U'\u2015', 7},  {U'\uFF01', 11}, {U'\uFF1F', 15}, {U'\u2661', 20}},
      EmY{{"A", 93}, {"B", 228}, {"C", 338}, {"H", 106}} {}

bool ScnEngine::HasPicture(const std::string& name) {
  if (!Res) return true;
  if (picturesGeneration_ != Res->generation()) {
    pictures_.clear();
    picturesGeneration_ = Res->generation();
  }
  auto known = pictures_.find(name);
  if (known == pictures_.end())
    known = pictures_.emplace(name, Res->exists(name, plat::ResourceKind::Picture)).first;
  return known->second;
}

SvUnit::SavePoint ScnEngine::CurrentSavePoint() {
  // The interpreter has already moved past the line on screen; a choice on screen saves the line
  // before the choice line, so that resuming leads into the choice again.
  SvUnit::SavePoint at{Save->sv.Ln - 1, Save->sv.Parms};
  if (at.Ln >= 0 && at.Ln < static_cast<int>(text.size()) && Statement(at.Ln).type == 6) at.Ln -= 1;
  // Resuming plays the saved line and its tokens once more: a slot saved on the dialogue line
  // that ran last stores the parameters from before its tokens.
  if (at.Ln == LineParmsLn) at.Parms = LineParms;
  return at;
}

const scn::ScnLine& ScnEngine::Statement(int ln) {
  assert(ln >= 0 && ln < static_cast<int>(text.size()));
  if (statements_.size() < text.size()) statements_.resize(text.size());
  ReadStatement& read = statements_[ln];
  // `text` is replaced as a whole or line by line by whoever sets it, so a line is read again
  // whenever it differs from the one its statement was read from.
  if (!read.read || read.source != text[ln]) {
    read.read = true;
    read.source = text[ln];
    read.line = scn::ReadLine(read.source);
  }
  return read.line;
}

ScnEngine::~ScnEngine() {
  if (Anim && Anim->Scenario == this) Anim->Scenario = nullptr;
}

void ScnEngine::Init(AnimEngine& anim, ::Save& save) {
  Anim = &anim;
  anim.Scenario = this;
  Driver = anim.Driver;
  World = anim.World;
  GameMain = anim.GameMain;
  Save = &save;
  if (Res == nullptr && World) Res = &World->resources();
}

bool ScnEngine::ReadScenario(int s) {
  // What ChangeSeason changes, so that a failed read leaves the save record naming the file that
  // `text` still holds.
  const int season = Save->sv.Season;
  const int ln = Save->sv.Ln;
  const int lastSkipLnum = Save->LastSkipLnum;
  Save->ChangeSeason(s);
  std::optional<std::vector<std::string>> lines = FileLines(s + 1);
  if (!lines) {
    Save->sv.Season = season;
    Save->sv.Ln = ln;
    Save->LastSkipLnum = lastSkipLnum;
    return false;
  }
  text = std::move(*lines);
  Resuming = false;
  if (!KeepReadFlags) Save->SkipInit();
  return true;
}

std::optional<std::vector<std::string>> ScnEngine::FileLines(int fileNumber) {
  const std::string name = ScnResourceName(fileNumber);
  const std::string shown = Res ? Res->displayName(name) : name;
  const std::optional<std::string> resource =
      Res ? Res->load(name, plat::ResourceKind::Text) : std::nullopt;
  std::string error = "the scenario file is missing";
  const std::optional<ScnDecoded> decoded =
      resource ? DecodeScnFile(*resource, fileNumber, error) : std::nullopt;
  if (!decoded) {
    plat::logAt(plat::LogLevel::Error, shown, 1, error);
    return std::nullopt;
  }
  if (decoded->zeroFilled) plat::logAt(plat::LogLevel::Warning, shown, 1, kZeroFilledWarning);
  return SplitLines(plat::wellFormedUtf8(decoded->bytes));
}

void ScnEngine::ScnJump(int arg) {
  if (arg >= 0) Save->sv.Ln = arg;
}

void ScnEngine::ContinueAt(int ln) {
  ScnJump(ln);
  ScnStart();
}
