// The game scene's backdrop: background and sky pictures and layouts, the curtain's state
// machine, the eye-catch, the mosaic and the old-day overlay (opcodes 20-22, 24, 26-28).
//
// Whatever a resumed game or the fast skip needs to rebuild the backdrop is written into the
// current save record's background record as it happens. An object the scene lacks was logged
// when the scene bound it; the commands log it again and go on with the rest of their work.

#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <variant>

#include "persist/Save.h"
#include "platform/ContentNumber.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "stage/AnimEngine.h"
#include "stage/GameObjects.h"
#include "stage/ScenarioPort.h"
#include "stage/TitlePort.h"

namespace {

using BgState = AnimEngine::BgState;

using bg::kScreenH;
using bg::kScreenW;
// Where a two-screen sky stands when its lower edge meets the top of the screen (and of the
// background in view): half the screen above the centre plus the sky's own half.
constexpr float kTallSkyY = kScreenH / 2 + kScreenH;
using bg::kSkyTopY;
// The old-day overlay waits below the screen.
constexpr plat::Vec2 kOldDayAway{0, -1200};
// The mosaic waits above the screen.
constexpr plat::Vec2 kMosaicAway{0, 800};

/// The object, or nothing with an error logged when the scene lacks it.
plat::SceneObject* Present(plat::SceneObject* object, std::string_view name) {
  if (!object) plat::logError("AnimEngine: the scene has no object \"" + std::string(name) + "\"");
  return object;
}

void MoveTo(plat::SceneObject* object, std::string_view name, plat::Vec2 at) {
  if (Present(object, name)) object->rect.anchoredPosition = at;
}

void SetPicture(plat::SceneObject* object, std::string_view name, std::string picture) {
  if (!Present(object, name)) return;
  if (plat::Image* image = object->image()) image->picture = std::move(picture);
  else plat::logError("AnimEngine: \"" + std::string(name) + "\" has no image");
}

/// Plays an animator state of a scene object.
void PlayState(plat::SceneObject* object, std::string_view name, std::string_view state) {
  if (!Present(object, name)) return;
  if (plat::Animator* animator = object->animator()) animator->play(state);
  else
    plat::logError("AnimEngine: \"" + std::string(name) + "\" has no animator to play \"" +
                   std::string(state) + "\"");
}

/// The old-day overlay in view, or hidden below the screen.
void PlaceOldDay(plat::SceneObject* oldDay, bool shown) {
  if (!Present(oldDay, "OldDay")) return;
  oldDay->rect.anchoredPosition = shown ? plat::Vec2{0, 0} : kOldDayAway;
  oldDay->setActive(shown);
}

/// The curtain state each move plays, by the state it starts from and the one it goes to; the
/// closed curtain is black or white, which changes only the moves into and out of it.
constexpr std::array<std::array<const char*, 3>, 3> kBlackMoves{{
    {"", "CtoG", "CtoB"},
    {"GtoC", "", "GtoB"},
    {"BtoC", "BtoG", ""},
}};
constexpr std::array<std::array<const char*, 3>, 3> kWhiteMoves{{
    {"", "CtoG", "CtoW"},
    {"GtoC", "", "GtoB"},
    {"WtoC", "BtoG", ""},
}};

/// A parenthesised part of an eye-catch title goes to a line of its own without its
/// parentheses; from the first "(" to the last ")".
std::string EyeCatchTitle(std::string_view title) {
  static const RE2 parenthesised(R"(\((.+)\))");
  std::string text(title);
  RE2::GlobalReplace(&text, parenthesised, "\n\\1");
  return text;
}

/// The vertical pans of opcode 28: where background and sky end.
struct Pan {
  int sub;
  float bgY;
  float skyY;
  float seconds;
};
constexpr std::array<Pan, 3> kPans{{
    {1, -kScreenH, 0, 1.5f},
    {2, 0, kScreenH, 1.5f},
    {4, -2 * kScreenH, kSkyTopY, 3},
}};
constexpr float kScrollSeconds = 1.5f;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Pictures and layouts

void AnimEngine::BgChg(const std::string& bgName) {
  Save->sv.Bg.BgName = bgName;
  SetPicture(Bg, "Bg", "lumoxImg/bg/" + bgName);
}

void AnimEngine::SkyChg(const std::string& skyName) {
  Save->sv.Bg.SkyName = skyName;
  SetPicture(GameMain ? GameMain->Sky : nullptr, "Sky", "lumoxImg/bg/" + skyName);
}

void AnimEngine::BgRtSet(plat::Vec2 anc, plat::Vec2 size) {
  if (!Present(Bg, "Bg")) return;
  Bg->rect.anchoredPosition = anc;
  Bg->rect.sizeDelta = size;
  // A wide background is placed by its left edge, so that a page is a whole number of screens.
  const bool wide = std::abs(size.x - kScreenW) > 0.01f;
  Bg->rect.pivot = wide ? plat::Vec2{0, 0.5f} : plat::Vec2{0.5f, 0.5f};
}

void AnimEngine::SkyRtSet(plat::Vec2 anc, plat::Vec2 size) {
  plat::SceneObject* sky = GameMain ? GameMain->Sky : nullptr;
  if (!Present(sky, "Sky")) return;
  sky->rect.anchoredPosition = anc;
  sky->rect.sizeDelta = size;
}

void AnimEngine::ClearOverlays() {
  PlaceOldDay(GameMain ? GameMain->OldDay : nullptr, false);
  MosPat = -1;
  if (plat::SceneObject* mosaic = Present(GameMain ? GameMain->Mosaic : nullptr, "Mosaic")) {
    mosaic->rect.anchoredPosition = kMosaicAway;
    mosaic->setActive(false);
  }
}

void AnimEngine::ShowBgRecord(int page) {
  const BgInfo& bg = Save->sv.Bg;
  // The names are copied: the changes write them into the record they are read from.
  BgChg(std::string(bg.BgName));
  const std::optional<BgPlacement> place = PlaceFor(bg, page);
  if (!place) return;
  BgRtSet(place->bgAt, place->bgSize);
  SkyRtSet(place->skyAt, place->skySize);
  if (bg.Dir == BgInfo::Pan) SkyChg(std::string(bg.SkyName));
  else if (const std::optional<std::string> sky = SkyAbove(bg)) SkyChg(*sky);
}

std::optional<BgCommand> AnimEngine::Backdrop(const CmdFields& f) {
  std::optional<BgCommand> c = ReadBackdrop(f);
  if (c && !WriteBackdrop(f, *c)) return std::nullopt;
  return c;
}

std::optional<BgCommand> AnimEngine::ReadBackdrop(const CmdFields& f) {
  auto read = ReadBgCommand(*f.Opcode(), f.All());  // the dispatch read the opcode
  if (auto* why = std::get_if<std::string>(&read)) {
    f.Fail(*why);
    return std::nullopt;
  }
  return std::get<BgCommand>(read);
}

bool AnimEngine::WriteBackdrop(const CmdFields& f, const BgCommand& c) {
  if (ApplyBgRecord(c, Save->sv.Bg, Scroll_x)) return true;
  f.Fail("the page leaves the range of an integer");
  return false;
}

// ---------------------------------------------------------------------------------------------
// The curtain

namespace {

/// Moves the curtain to `to`; without `animate` it shows the move's last frame at once and the
/// eye-catch stays as it is.
void MoveCurtain(AnimEngine& e, BgState to, bool animate) {
  const BgState from = e.BgBlack;
  const auto& moves = e.BgIsBlack ? kBlackMoves : kWhiteMoves;
  const std::string_view state = moves[static_cast<int>(from)][static_cast<int>(to)];
  e.BgBlack = to;
  if (state.empty()) return;
  // An open curtain may have been hidden after it opened; it closes over the stage again.
  if (from == BgState::CLEAR && e.Curtain) e.Curtain->setActive(true);
  if (!e.CurtainAnim) {
    plat::logError("AnimEngine: the curtain has no animator to play \"" + std::string(state) +
                   "\"");
  } else if (!animate) {
    e.CurtainAnim->finish(state);
  } else {
    e.CurtainAnim->play(state);
  }
  if (!animate) return;
  // The chapter's eye-catch comes into view as the closed curtain lifts to half-dark.
  if (from == BgState::BLACK && to == BgState::GRAY && e.GameMain) {
    PlayState(e.GameMain->EyeC, "EyeC", "EyeFI");
    PlayState(e.GameMain->EyeTitle, "SaveName", "SaveNameFI");
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The opcodes

void AnimEngine::Op20Background(const CmdFields& f) {
  auto c = Backdrop(f);
  if (!c) return;
  BgChg(std::string(c->name));
  if (MosPat < 0) return;
  MosPat = -1;
  if (plat::SceneObject* mosaic = Present(GameMain->Mosaic, "Mosaic")) {
    mosaic->rect.anchoredPosition = kMosaicAway;
    mosaic->setActive(false);
  }
}

void AnimEngine::Op21EyeCatch(const CmdFields& f) {
  // Everything after "$21 " is one field: a digit, a separator and a title that may hold spaces.
  const std::string_view rest = f.text().substr(std::min<std::size_t>(4, f.text().size()));
  plat::SceneObject* eye = GameMain->EyeC;
  if (rest.empty()) {
    if (Present(eye, "EyeC")) eye->setActive(false);
  } else {
    if (rest.size() < 2 || rest[0] < '0' || rest[0] > '9') {
      f.Fail("expected a digit, a separator and a title");
      return;
    }
    if (Present(eye, "EyeC")) {
      eye->setActive(true);
      SetPicture(eye, "EyeC", "Game/parts/Eyecatch" + std::string(1, rest[0]));
      if (eye->image()) eye->image()->color.a = 0;
    }
    plat::SceneObject* title = GameMain->EyeTitle;
    if (Present(title, "SaveName")) {
      title->setActive(true);
      if (plat::Text* text = title->text()) {
        text->text = EyeCatchTitle(rest.substr(2));
        text->color.a = 0;
      } else {
        plat::logError("AnimEngine: \"SaveName\" has no text");
      }
      title->rect.anchoredPosition = {rest[0] == '1' ? -87.0f : 103.0f, 26};
    }
  }
  BgRtSet({0, 0}, {kScreenW, kScreenH});
  SkyRtSet({0, kScreenH}, {kScreenW, kScreenH});
}

std::optional<int> AnimEngine::CurtainSub(const CmdFields& f) {
  const std::optional<BgCommand> c = ReadBackdrop(f);
  if (!c) return std::nullopt;
  const int sub = c->sub;
  const bool gameOnly = sub == 4 || sub == 6 || sub == 7;
  const bool titleOnly = sub == 5 || sub == 8 || sub == 9;
  if (gameOnly && !GameMain) {
    f.Fail("this sub-opcode belongs to the game scene");
    return std::nullopt;
  }
  if (titleOnly && !Title) {
    f.Fail("this sub-opcode belongs to the title scene");
    return std::nullopt;
  }
  if (!WriteBackdrop(f, *c)) return std::nullopt;
  return sub;
}

void AnimEngine::Op22Curtain(const CmdFields& f) {
  if (Scenario) Scenario->DispSkip(false);
  Curtain22(f, true);
}

// The curtain as its moves leave it; the overlays come back from the record (sub-opcodes 6, 7),
// the eye-catch and the title's effects last only while they play.
void AnimEngine::Rec22Curtain(const CmdFields& f) { Curtain22(f, false); }

void AnimEngine::Curtain22(const CmdFields& f, bool played) {
  auto sub = CurtainSub(f);
  if (!sub) return;
  switch (*sub) {
    case 0:
      if (Present(Curtain, "Curtain")) Curtain->setActive(false);
      break;
    case 1: MoveCurtain(*this, BgState::CLEAR, played); break;
    case 2: MoveCurtain(*this, BgState::GRAY, played); break;
    case 3: MoveCurtain(*this, BgState::BLACK, played); break;
    case 4:
      MoveCurtain(*this, BgState::CLEAR, played);
      if (!played) break;
      PlayState(GameMain->EyeC, "EyeC", "EyeFO");
      PlayState(GameMain->EyeTitle, "SaveName", "SaveNameFO");
      break;
    case 5:
    case 8:
      if (played) Title->TitleFlash();
      break;
    case 6:
    case 7:
      if (played) PlaceOldDay(GameMain->OldDay, *sub == 6);
      break;
    case 9:
      if (played) Title->TitleStart(true);
      break;
    case 10: BgIsBlack = true; break;
    case 11: BgIsBlack = false; break;
    default: break;
  }
}

// Pictures, places and pans are put where the record says once the record is rebuilt.
void AnimEngine::RecBackdrop(const CmdFields& f) { Backdrop(f); }

void AnimEngine::Op24Mosaic(const CmdFields& f) {
  auto c = Backdrop(f);
  if (!c) return;
  plat::SceneObject* mosaic = Present(GameMain->Mosaic, "Mosaic");
  if (!mosaic) return;
  MosFile = std::string(c->name);
  // The command measures from the screen's upper left, y downwards; the overlay sits at a fixed
  // offset from that point.
  mosaic->rect.anchoredPosition = {c->fx - kScreenW / 2 + 140, 575 - c->fy - 30};
  mosaic->setActive(true);
  // The cycling shows the second frame at the very next tick.
  MosCnt = 100;
  MosPat = 0;
}

void AnimEngine::Op26WideBg(const CmdFields& f) {
  auto c = Backdrop(f);
  if (!c) return;
  if (Present(Bg, "Bg")) Bg->rect.sizeDelta = {c->width * kScreenW, kScreenH};
}

void AnimEngine::Op27Layout(const CmdFields& f) {
  auto c = Backdrop(f);
  if (!c) return;
  plat::SceneObject* sky = GameMain->Sky;
  if (c->sub >= 10) {
    if (!Present(Bg, "Bg")) return;
    Bg->rect.pivot = {0, 0.5f};
    Bg->rect.anchoredPosition = {bg::PageX(Scroll_x), 0};
    return;
  }
  switch (c->sub) {
    case 0:
      SkyChg(std::string(c->name));
      SkyRtSet({0, c->len == 1 ? kScreenH : kTallSkyY},
               {kScreenW, static_cast<float>(c->len) * kScreenH});
      break;
    case 1:
    case 2:
    case 5:
      // These name the layout they leave in the record, which places it as a resumed game does.
      if (const std::optional<BgPlacement> place = PlaceFor(Save->sv.Bg, Scroll_x)) {
        MoveTo(Bg, "Bg", place->bgAt);
        MoveTo(sky, "Sky", place->skyAt);
      }
      break;
    case 4:
      MoveTo(Bg, "Bg", {0, 0});
      SkyRtSet({0, kTallSkyY}, {kScreenW, 2 * kScreenH});
      break;
    case 6:
      // The reset leaves one screen of background with the sky above it.
      if (const std::optional<BgPlacement> place = PlaceFor(Save->sv.Bg, Scroll_x)) {
        BgRtSet(place->bgAt, place->bgSize);
        SkyChg("sky");
        SkyRtSet(place->skyAt, place->skySize);
      }
      PlaceOldDay(GameMain->OldDay, false);
      break;
    default: break;
  }
}

void AnimEngine::Op28Pan(const CmdFields& f) {
  auto c = Backdrop(f);
  if (!c) return;
  plat::Tweens& tweens = World->tweens();
  if (c->sub >= 10) {
    if (Present(Bg, "Bg")) TwBg = tweens.anchoredX(*Bg, bg::PageX(Scroll_x), kScrollSeconds);
    return;
  }
  for (const Pan& pan : kPans) {
    if (pan.sub != c->sub) continue;
    if (Present(Bg, "Bg")) TwBg = tweens.anchoredY(*Bg, pan.bgY, pan.seconds);
    if (Present(GameMain->Sky, "Sky"))
      TwSky = tweens.anchoredY(*GameMain->Sky, pan.skyY, pan.seconds);
  }
}
