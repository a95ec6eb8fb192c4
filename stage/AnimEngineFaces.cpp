// Face motion: the entrances and exits of the faces at the five stage positions, the small
// motions queued as stage commands, the centre face's two clips and the stopping of motions
// (opcodes 3, 6, 12, 42-46).
//
// Every motion is a tween of one face, owned by that face. Faces are placed by anchors and pivots
// at their parent's centre, so a local position and an anchored one are the same point. A
// position that names no face (outside 1-5, or a slot the scene lacks) logs an error and moves
// nothing.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "persist/Save.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "stage/AnimEngine.h"
#include "stage/GameObjects.h"
#include "stage/ScenarioPort.h"
#include "stage/StagePositions.h"

namespace {

using plat::Ease;

enum class Axis { X, Y };

/// A slide of one anchored coordinate.
struct Slide {
  int code;
  Axis axis;
  float to;  ///< The end value; for exits, the distance from where the face stands.
  float seconds;
  Ease ease;
};

constexpr std::array<Slide, 11> kEntrances{{
    {3, Axis::X, 0, 0.5f, Ease::SineOut},
    {4, Axis::X, 0, 0.5f, Ease::SineOut},
    {5, Axis::X, -84, 0.4f, Ease::SineOut},
    {6, Axis::X, 84, 0.4f, Ease::SineOut},
    {10, Axis::Y, 120, 0.5f, Ease::SineOut},
    {11, Axis::Y, 120, 0.7f, Ease::BackOut},
    {22, Axis::Y, 120, 0.7f, Ease::BackOut},
    {14, Axis::X, -1250, 1.5f, Ease::Linear},
    {17, Axis::Y, 120, 1.0f, Ease::SineOut},
    {19, Axis::Y, 120, 1.0f, Ease::SineOut},
    {45, Axis::Y, -60, 0.7f, Ease::BackOut},
}};

// One screen to the side, or a drop below the stage.
constexpr std::array<Slide, 5> kExits{{
    {3, Axis::X, -768, 0.6f, Ease::SineIn},
    {4, Axis::X, 768, 0.6f, Ease::SineIn},
    {12, Axis::Y, -1040, 0.7f, Ease::SineIn},
    {18, Axis::Y, -1040, 0.7f, Ease::SineIn},
    {20, Axis::Y, -1040, 1.0f, Ease::SineIn},
}};

// Faces that face placement put low on the stage.
constexpr std::array<Slide, 3> kLowEntrances{{
    {10, Axis::Y, -300, 0.5f, Ease::SineOut},
    {4, Axis::X, 279, 0.35f, Ease::SineOut},
    {3, Axis::X, -279, 0.35f, Ease::SineOut},
}};

// The two-face exit of entrance 15: this face and the face at position 2 leave to the left.
constexpr float kPairExitX = -1250;
constexpr float kPairExitSeconds = 1.7f;
constexpr float kPartnerExitX = -1800;
constexpr float kPartnerExitSeconds = 1.8f;
constexpr float kDiveSeconds = 1.1f;
// The hop of opcode 6: one jump landing a little above the standard height.
constexpr float kHopHeight = 25;
constexpr float kHopSeconds = 0.5f;
constexpr float kHopLandingY = -21;

const Slide* Find(std::span<const Slide> slides, int code) {
  for (const Slide& s : slides)
    if (s.code == code) return &s;
  return nullptr;
}

plat::TweenHandle SlideTo(plat::Tweens& tweens, plat::SceneObject& face, Axis axis, float to,
                          float seconds, Ease ease) {
  return axis == Axis::X ? tweens.anchoredX(face, to, seconds, ease)
                         : tweens.anchoredY(face, to, seconds, ease);
}

/// The face at stage position `ichi`, or nothing when the position names none.
plat::SceneObject* FaceSlot(const GameObjects* game, int ichi) {
  if (!game || ichi < 1 || ichi > 5) return nullptr;
  return game->FaceImg[ichi];
}

/// The face at `ichi` for the operation `op`, or nothing with an error logged.
plat::SceneObject* FaceFor(const GameObjects* game, int ichi, std::string_view op) {
  plat::SceneObject* face = FaceSlot(game, ichi);
  if (!face)
    plat::logError("AnimEngine." + std::string(op) + ": stage position " + std::to_string(ichi) +
                   " names no face");
  return face;
}

/// The face at the position in field k of a command, or nothing with the command failed.
plat::SceneObject* FaceField(const GameObjects* game, const AnimEngine::CmdFields& f, std::size_t k,
                             int& ichi) {
  auto p = f.Int(k);
  if (!p) return nullptr;
  ichi = *p;
  plat::SceneObject* face = FaceSlot(game, ichi);
  if (!face) f.Fail("stage position " + std::to_string(ichi) + " names no face");
  return face;
}

/// Plays a clip of the centre face; its clip player, or nothing with an error logged.
plat::LegacyAnimation* PlayCentreClip(const GameObjects* game, std::string_view clip) {
  plat::SceneObject* face = FaceFor(game, 3, clip);
  if (!face) return nullptr;
  plat::LegacyAnimation* player = face->legacyAnimation();
  if (!player) {
    plat::logError("AnimEngine: \"" + face->name() + "\" has no clips to play \"" +
                   std::string(clip) + "\"");
    return nullptr;
  }
  player->play(clip);
  return player;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Operations

void AnimEngine::FaceIn(int ichi, int en) {
  plat::SceneObject* face = FaceFor(GameMain, ichi, "FaceIn");
  if (!face) return;
  plat::Tweens& tweens = World->tweens();
  if (const Slide* s = Find(kEntrances, en)) {
    TwInOut = SlideTo(tweens, *face, s->axis, s->to, s->seconds, s->ease);
  } else if (en == 21) {
    TwInOut = tweens.path(*face, HimeDiveIn, kDiveSeconds, Ease::CubicOut);
  } else if (en == 15) {
    // One sequence that no handle keeps: nothing stops it.
    plat::TweenHandle pair = tweens.sequence();
    tweens.append(pair, tweens.anchoredX(*face, kPairExitX, kPairExitSeconds, Ease::Linear));
    if (plat::SceneObject* partner = FaceFor(GameMain, 2, "FaceIn"))
      tweens.join(pair,
                  tweens.anchoredX(*partner, kPartnerExitX, kPartnerExitSeconds, Ease::Linear));
  }
}

void AnimEngine::FaceOut(int ichi, int dir) {
  plat::SceneObject* face = FaceFor(GameMain, ichi, "FaceOut");
  if (!face) return;
  plat::Tweens& tweens = World->tweens();
  const plat::Vec3 from = face->localPosition();
  if (const Slide* s = Find(kExits, dir)) {
    const float base = s->axis == Axis::X ? from.x : from.y;
    TwInOut = SlideTo(tweens, *face, s->axis, base + s->to, s->seconds, s->ease);
  } else if (dir == 13) {
    TwInOut = tweens.path(*face, HimeDiveOut, kDiveSeconds, Ease::CubicIn);
  } else if (dir == 23) {
    if (plat::LegacyAnimation* player = PlayCentreClip(GameMain, "HimeB2")) anim = player;
  }
  // The face leaves the record whether it moves or not.
  SvUnit& sv = Save->sv;
  sv.SetFace(ichi, "");
  sv.SetFlook(ichi, "");
}

void AnimEngine::DwnFaceIn(int ichi, int en) {
  plat::SceneObject* face = FaceFor(GameMain, ichi, "DwnFaceIn");
  if (!face) return;
  if (const Slide* s = Find(kLowEntrances, en))
    TwInOut = SlideTo(World->tweens(), *face, s->axis, s->to, s->seconds, s->ease);
}

void AnimEngine::DwnFaceOut(int en) {
  const int ichi = en == 4 ? 5 : en == 3 ? 4 : 0;
  if (ichi == 0) return;
  plat::SceneObject* face = FaceFor(GameMain, ichi, "DwnFaceOut");
  if (!face) return;
  TwInOut = World->tweens().anchoredX(*face, en == 4 ? 489.0f : -489.0f, 0.3f, Ease::SineIn);
}

void AnimEngine::KillTween() {
  // Nothing can have started before the engine was bound to its scene.
  if (!World) return;
  plat::Tweens& tweens = World->tweens();
  if (TwInOut) {
    tweens.kill(TwInOut);
    TwInOut = {};
  }
  if (TwBg) {
    tweens.kill(TwBg);
    tweens.kill(TwSky);
    TwBg = {};
    TwSky = {};
  }
}

// ---------------------------------------------------------------------------------------------
// The opcodes

// The heart effect has no object in the game scene: the command has no effect.
void AnimEngine::Op3Heart(const CmdFields&) {}

void AnimEngine::Op6FaceMotion(const CmdFields& f) {
  auto who = f.Str(1);
  if (!who) return;
  auto sub = f.Int(2);
  if (!sub) return;
  plat::Tweens& tweens = World->tweens();
  switch (*sub) {
    case 1: {
      const int p = Scenario->TalkIchi(std::string(*who));
      plat::SceneObject* face = FaceSlot(GameMain, p);
      if (!face) {
        f.Fail("the speaker stands at no stage position with a face");
        return;
      }
      const plat::Vec3 landing{static_cast<float>(StagePositions::FaceX[p]), kHopLandingY, 0};
      tweens.jump(*face, landing, kHopHeight, 1, kHopSeconds);
      break;
    }
    case 2: {
      int p = 0;
      plat::SceneObject* face = FaceField(GameMain, f, 1, p);
      if (!face) return;
      auto x = f.Decimal(3);
      if (!x) return;
      TwInOut = tweens.anchoredX(*face, *x, 0.4f, Ease::SineOut);
      break;
    }
    // The fixed exits name their faces themselves, whoever the command names.
    case 3: FaceOut(1, 3); break;
    case 4: FaceOut(2, 4); break;
    default: break;
  }
}

void AnimEngine::FaceGone(int p) { Scenario->SetFace(std::to_string(p) + "&_", false); }

void AnimEngine::Rec6FaceExit(const CmdFields& f) {
  if (!f.Str(1)) return;
  auto sub = f.Int(2);
  if (!sub) return;
  // The fixed exits name their faces themselves. The hop and the slide are motions, which the
  // faces' placement replaces.
  if (*sub == 3) FaceGone(1);
  if (*sub == 4) FaceGone(2);
}

void AnimEngine::Rec43FaceOut(const CmdFields& f) {
  if (f.Int(1)) FaceGone(3);
}

void AnimEngine::Op12HimeB1(const CmdFields&) {
  if (plat::LegacyAnimation* player = PlayCentreClip(GameMain, "HimeB1")) anim = player;
}

void AnimEngine::Op42FaceIn(const CmdFields& f) {
  if (auto en = f.Int(1)) FaceIn(3, *en);
}

void AnimEngine::Op43FaceOut(const CmdFields& f) {
  if (auto dir = f.Int(1)) FaceOut(3, *dir);
}

void AnimEngine::Op44FaceSlideY(const CmdFields& f) {
  int p = 0;
  plat::SceneObject* face = FaceField(GameMain, f, 1, p);
  if (!face) return;
  auto y = f.Decimal(2);
  if (!y) return;
  TwInOut = World->tweens().anchoredY(*face, *y, 0.3f, Ease::SineOut);
}

void AnimEngine::Op45FaceRise(const CmdFields&) { FaceIn(2, 45); }

void AnimEngine::Op46DwnFaceIn(const CmdFields& f) {
  int p = 0;
  if (!FaceField(GameMain, f, 1, p)) return;
  if (auto en = f.Int(2)) DwnFaceIn(p, *en);
}
