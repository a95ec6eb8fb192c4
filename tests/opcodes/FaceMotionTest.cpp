// Face entrances, exits and small motions on the real game scene's faces.
#include <gtest/gtest.h>

#include <string>

#include "stage/StagePositions.h"
#include "tests/opcodes/GameStage.h"

namespace {

using plat::Vec2;

/// Runs time to most of `seconds` and then past it: the face is on its way, then at `end`.
void ExpectArrives(GameStage& w, plat::SceneObject& face, Vec2 end, float seconds,
                   const std::string& what) {
  // For a slide of 0.6 s this looks at 0.48 s and again at 0.65 s. The extra 0.05 s absorbs
  // rounding in the summed frame times.
  w.Advance(seconds * 0.8f);
  EXPECT_FALSE(Near(face.rect.anchoredPosition, end)) << what << ": arrived early";
  w.Advance(seconds * 0.2f + 0.05f);
  EXPECT_TRUE(Near(face.rect.anchoredPosition, end))
      << what << ": at " << face.rect.anchoredPosition.x << ", " << face.rect.anchoredPosition.y;
}

TEST(FaceMotion, ExitsSlideFromWhereTheFaceStandsAndClearTheRecord) {
  // Sideways exits move by one canvas width, 150 - 768 = -618 or 150 + 768 = 918, and downward
  // ones by 1040, keeping the other coordinate. Direction 7 has no motion but still clears the
  // record.
  const struct {
    int dir;
    Vec2 end;
    float seconds;  // 0: no motion
  } exits[] = {
      {3, {-618, -313}, 0.6f},  {4, {918, -313}, 0.6f},   {12, {150, -1353}, 0.7f},
      {18, {150, -1353}, 0.7f}, {20, {150, -1353}, 1.0f}, {7, {150, -313}, 0},
  };
  for (const auto& e : exits) {
    GameStage w;
    plat::SceneObject& face = w.Face(4);
    face.rect.anchoredPosition = {150, -313};
    w.sv().SetFace(4, "A");
    w.sv().SetFlook(4, "smile");
    w.anim().FaceOut(4, e.dir);
    const std::string what = "FaceOut(4, " + std::to_string(e.dir) + ")";
    // The record is cleared when the exit starts, before the face has left the screen.
    EXPECT_EQ(w.sv().FaceAt(4), "") << what;
    EXPECT_EQ(w.sv().FlookAt(4), "") << what;
    if (e.seconds > 0) {
      ExpectArrives(w, face, e.end, e.seconds, what);
    } else {
      EXPECT_EQ(w.tweens().running(), 0u) << what;
    }
    EXPECT_EQ(w.Errors(), 0) << what;
  }
}

TEST(FaceMotion, DivesFollowTheirPathsAndTheCentreFacePlaysItsClips) {
  GameStage w;
  plat::SceneObject& centre = w.Face(3);
  centre.setActive(true);
  w.anim().FaceIn(3, 21);
  ExpectArrives(w, centre, {-84, 120}, 1.1f, "dive in");
  w.Play("$43 13");
  ExpectArrives(w, centre, {447, -929}, 1.1f, "dive out");

  w.sv().SetFace(1, "B");
  // Direction 23 uses two faces at once: the record cleared is that of position 1, while the clip
  // runs on the centre face.
  w.anim().FaceOut(1, 23);
  EXPECT_EQ(centre.legacyAnimation()->playing, "HimeB2") << "the clip belongs to the centre face";
  EXPECT_EQ(w.anim().anim, centre.legacyAnimation());
  EXPECT_EQ(w.sv().FaceAt(1), "");
  w.Play("$12");
  EXPECT_EQ(centre.legacyAnimation()->playing, "HimeB1");
  EXPECT_EQ(w.Errors(), 0);
}

TEST(FaceMotion, EntrancesSlideOneCoordinate) {
  const struct {
    const char* command;
    int face;
    Vec2 end;
    float seconds;
  } entrances[] = {
      {"$42 3", 3, {0, -700}, 0.5f},
      {"$42 6", 3, {84, -700}, 0.4f},
      {"$42 11", 3, {-500, 120}, 0.7f},
      {"$42 14", 3, {-1250, -700}, 1.5f},
      {"$42 17", 3, {-500, 120}, 1.0f},
      {"$45", 2, {-500, -60}, 0.7f},
      {"$46 4 4", 4, {279, -700}, 0.35f},
      {"$46 5 10", 5, {-500, -300}, 0.5f},
      {"$44 1 -100.5", 1, {-500, -100.5f}, 0.3f},
      {"$6 5 2 100", 5, {100, -700}, 0.4f},
  };
  for (const auto& e : entrances) {
    GameStage w;
    plat::SceneObject& face = w.Face(e.face);
    // The start differs from each row's target in one coordinate only, so the other must come
    // through the slide unchanged.
    face.rect.anchoredPosition = {-500, -700};
    w.Play(e.command);
    // Play has already used one tick of the slide, so only the remainder is passed on.
    ExpectArrives(w, face, e.end, e.seconds - AnimEngine::IntervalSec, e.command);
    EXPECT_EQ(w.Errors(), 0) << e.command;
  }
}

TEST(FaceMotion, KillTweenStopsOnlyTheLastFaceTween) {
  GameStage w;
  plat::SceneObject &first = w.Face(1), &second = w.Face(3);
  first.rect.anchoredPosition = {-500, -62};
  second.rect.anchoredPosition = {-500, 120};
  w.anim().FaceIn(1, 3);
  // This second slide takes over the engine's handle, so the first one can no longer be stopped
  // through it.
  w.anim().FaceIn(3, 5);
  w.Advance(0.2f);
  w.anim().KillTween();
  const Vec2 stopped = second.rect.anchoredPosition;
  w.Advance(1);
  EXPECT_EQ(second.rect.anchoredPosition, stopped);
  EXPECT_TRUE(Near(first.rect.anchoredPosition, {0, -62})) << "the first slide ran on";

  // The two-face exit is kept in no handle, so nothing stops it.
  w.Face(2).rect.anchoredPosition = {174, -62};
  w.anim().FaceIn(3, 15);
  w.Advance(0.5f);
  w.anim().KillTween();
  // 0.5 + 1.25 = 1.75 s have now passed: the centre face has arrived, but its partner, which needs
  // 1.8 s, has not. The next 0.1 s takes it past its end.
  w.Advance(1.25f);
  EXPECT_TRUE(Near(second.rect.anchoredPosition, {-1250, 120}));
  EXPECT_FALSE(Near(w.Face(2).rect.anchoredPosition, {-1800, -62})) << "the partner takes 1.8 s";
  w.Advance(0.1f);
  EXPECT_TRUE(Near(w.Face(2).rect.anchoredPosition, {-1800, -62}));
  EXPECT_EQ(w.Errors(), 0);
}

TEST(FaceMotion, LowFacesLeaveByTheirOwnSide) {
  GameStage w;
  w.Face(4).rect.anchoredPosition = {-279, -313};
  w.Face(5).rect.anchoredPosition = {279, -313};
  // The argument is one less than the face it moves: 3 sends face 4 left by 210, from -279 to
  // -489, and 4 sends face 5 right by 210, from 279 to 489. Other values, such as 7 below, do
  // nothing and log nothing.
  w.anim().DwnFaceOut(3);
  ExpectArrives(w, w.Face(4), {-489, -313}, 0.3f, "DwnFaceOut(3)");
  EXPECT_EQ(w.Face(5).rect.anchoredPosition, (Vec2{279, -313}));
  w.anim().DwnFaceOut(4);
  ExpectArrives(w, w.Face(5), {489, -313}, 0.3f, "DwnFaceOut(4)");
  w.anim().DwnFaceOut(7);
  EXPECT_EQ(w.tweens().running(), 0u);
  EXPECT_EQ(w.Errors(), 0);
}

TEST(FaceMotion, SpeakerHopsAndFixedExitsIgnoreTheirFirstArgument) {
  GameStage w;
  w.sv().SetFace(4, "B");
  // The hop finds its face through this port, which turns the speaker name into a position.
  w.ports().speakers["B"] = 4;
  w.Face(4).rect.anchoredPosition = {-279, -313};
  w.Play("$6 B 1");
  const Vec2 landing{static_cast<float>(StagePositions::FaceX[4]), -21};
  ExpectArrives(w, w.Face(4), landing, 0.5f - AnimEngine::IntervalSec, "hop");

  // Sub-opcode 3 always moves the face at position 1, sub-opcode 4 the face at position 2.
  w.sv().SetFace(1, "A");
  w.sv().SetFace(2, "C");
  w.Face(1).rect.anchoredPosition = {-174, -62};
  w.Face(2).rect.anchoredPosition = {174, -62};
  w.Play("$6 B 3");
  // "N" is neither a recorded face nor a known speaker here, yet the exit runs, since this
  // sub-opcode does not look at the name.
  w.Play("$6 N 4");
  w.Advance(0.6f);
  EXPECT_TRUE(Near(w.Face(1).rect.anchoredPosition, {-942, -62}));
  EXPECT_TRUE(Near(w.Face(2).rect.anchoredPosition, {942, -62}));
  EXPECT_TRUE(Near(w.Face(4).rect.anchoredPosition, landing));
  EXPECT_EQ(w.sv().FaceAt(1), "");
  EXPECT_EQ(w.sv().FaceAt(2), "");
  EXPECT_EQ(w.sv().FaceAt(4), "B");
  // Both commands are accepted without an error and start no motion.
  w.Play("$6 B 5");
  w.Play("$3 120 2.5 D");
  EXPECT_EQ(w.tweens().running(), 0u);
  EXPECT_EQ(w.Errors(), 0);
}

TEST(FaceMotion, APositionWithoutAFaceIsAnErrorAndNothingMoves) {
  GameStage w;
  // Position 0 is given a face so that its refusal must come from the range check and not from an
  // empty record.
  w.sv().SetFace(0, "X");
  // Besides missing and malformed arguments, the list holds an unknown speaker and positions
  // outside 1 to 5, on both sides of the range.
  for (const char* bad : {"$6", "$6 A", "$6 A x", "$6 Z 1", "$6 7 2 10", "$6 0 2 10", "$6 1 2",
                          "$6 1 2 x", "$42", "$42 x", "$43", "$44", "$44 9 10", "$44 1", "$44 1 y",
                          "$46 6 10", "$46 1", "$46 0 10", "$46 -1 4"}) {
    const int errors = w.Errors();
    w.Play(bad);
    EXPECT_EQ(w.Errors(), errors + 1) << bad;
    EXPECT_TRUE(w.anim().Drained()) << bad;
    EXPECT_EQ(w.tweens().running(), 0u) << bad;
  }
  // Called directly, the operations refuse such positions too, and the record keeps its face.
  const int errors = w.Errors();
  // Going past the command parser shows that the operations check the position themselves, and
  // that they do so before clearing the record.
  w.anim().FaceOut(0, 3);
  w.anim().FaceIn(6, 3);
  w.anim().DwnFaceIn(-1, 10);
  EXPECT_EQ(w.Errors(), errors + 3);
  EXPECT_EQ(w.sv().FaceAt(0), "X");
  EXPECT_EQ(w.tweens().running(), 0u);
}

}  // namespace
