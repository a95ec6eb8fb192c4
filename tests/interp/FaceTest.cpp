// Face lines: the record, the pictures and layers, entrances and exits, clearing.
#include <gtest/gtest.h>

#include "tests/interp/InterpWorld.h"

namespace {

// One stage position as it should stand after a SetFace call: p indexes both the face objects and
// the save record, which holds face and look. The point in at is compared only when picture is
// set, because the check loop leaves a hidden face before it reaches the coordinates.
struct Placed {
  int p;
  const char* face;
  const char* look;
  const char* picture;  ///< nullptr: the face object stays hidden
  plat::Vec2 at;
};

// SetFace is called directly, so the items come without a leading line type. Tabs count the
// positions from 1, which is why four empty items put Bx at 5, while a prefix such as "3&" names
// the position outright. With effects on, a face can start away from its resting place: [33] puts
// B at -474, 300 left of position 1's -174, and the queued "$6 1 2 -174" carries that resting x.
TEST(Faces, ItemsRecordPlaceAndQueue) {
  const struct {
    const char* prm;
    bool doEffect;
    std::vector<Placed> placed;
    Lines queued;
  } cases[] = {
      {"Asmile\tBcalm",
       true,
       {{1, "A", "smile", "lumoxImg/Asmile", {-174, -62}},
        {2, "B", "calm", "lumoxImg/Bcalm", {174, -62}}},
       {}},
      {"3&Nhappy[42 3]",
       true,
       {{3, "N", "happy", "lumoxImg/Nhappy", {-684, 120}}},
       {"$42 3", "#35"}},
      {"3&Nhappy[42 3]", false, {{3, "N", "happy", "lumoxImg/Nhappy", {0, 120}}}, {}},
      {"3&Nx[42 7]", true, {{3, "N", "x", "lumoxImg/Nx", {-84, 120}}}, {}},
      {"3&Nx[42 15]", true, {{3, "N", "x", "lumoxImg/Nx", {1244, 120}}}, {"$42 15"}},
      {"3&Nx[42 21]", true, {{3, "N", "x", "lumoxImg/Nx", {-400, -929}}}, {"$42 21", "#70"}},
      {"1&Bx[33]", true, {{1, "B", "x", "lumoxImg/Bx", {-474, -62}}}, {"$6 1 2 -174", "#15"}},
      {"2&Bx[34]", true, {{2, "B", "x", "lumoxImg/Bx", {474, -62}}}, {"$6 2 2 174", "#15"}},
      {"2&Bx[45]", true, {{2, "B", "x", "lumoxImg/Bx", {174, -929}}}, {"$45"}},
      {"4&Bx[46 4]", true, {{4, "B", "x", "lumoxImg/Bx", {-69, -313}}}, {"$46 4 4", "#35"}},
      {"4&C", true, {{4, "C", "", nullptr, {-279, -313}}}, {}},
      {"2&o", true, {{2, "o", "", nullptr, {174, -62}}}, {}},
      {"\t\t\t\tBx", true, {{5, "B", "x", "lumoxImg/Bx", {279, -313}}}, {}},
  };
  for (const auto& c : cases) {
    InterpWorld w;
    w.scn().SetFace(c.prm, c.doEffect);
    EXPECT_EQ(w.Queued(), c.queued) << c.prm;
    for (const Placed& p : c.placed) {
      SCOPED_TRACE(std::string(c.prm) + " at " + std::to_string(p.p));
      EXPECT_EQ(w.sv().FaceAt(p.p), p.face);
      EXPECT_EQ(w.sv().FlookAt(p.p), p.look);
      const plat::SceneObject& face = w.Face(p.p);
      EXPECT_EQ(face.activeSelf(), p.picture != nullptr);
      if (!p.picture) continue;
      EXPECT_EQ(face.image()->picture, p.picture);
      EXPECT_EQ(face.rect.anchoredPosition, p.at);
    }
    // A missing picture counts as an error here, so a case with a new look also needs its picture
    // in InterpWorld::kPictures.
    EXPECT_EQ(w.NewErrors(), 0) << c.prm;
  }
}

// The look is split at its dots: "sad.e2.m3" draws Hsad as the base picture, e2 on the FaceEImg
// layer and m3 on the FaceMImg layer, while the save record keeps the whole string.
TEST(Faces, ExpressionLayers) {
  InterpWorld w;
  w.scn().SetFace("1&Hsad.e2.m3\t2&Bcalm.e5.m5\t4&Ccry.e4.m4", true);
  const GameMain& g = w.game();
  EXPECT_EQ(w.Face(1).image()->picture, "lumoxImg/Hsad");
  EXPECT_EQ(w.sv().FlookAt(1), "sad.e2.m3");
  EXPECT_TRUE(g.FaceEImg[1]->activeSelf());
  EXPECT_EQ(g.FaceEImg[1]->image()->picture, "lumoxImg/e2");
  EXPECT_EQ(g.FaceMImg[1]->image()->picture, "lumoxImg/m3");
  EXPECT_EQ(g.FaceEImg[1]->rect.anchoredPosition, (plat::Vec2{-30, 106}));
  EXPECT_EQ(g.FaceMImg[2]->rect.anchoredPosition, (plat::Vec2{25, 228}));
  EXPECT_EQ(g.FaceEImg[4]->rect.anchoredPosition, (plat::Vec2{5, 8}));
  // The layer offset depends on the character: with B at position 2 the layer sat at {25, 228},
  // and with A in the same place it moves to {-45, 93}.
  w.scn().SetFace("2&Asmile.e1.m1", true);
  EXPECT_EQ(g.FaceMImg[2]->rect.anchoredPosition, (plat::Vec2{-45, 93}));
  // Without layer pictures both layers hide.
  w.scn().SetFace("1&Hplain", true);
  EXPECT_FALSE(g.FaceEImg[1]->activeSelf());
  EXPECT_FALSE(g.FaceMImg[1]->activeSelf());
}

TEST(Faces, ACharacterIsNeverShownTwice) {
  InterpWorld w;
  w.scn().SetFace("Hsmile\tBcalm", true);
  w.scn().SetFace("2&Acry", true);  // A and H are one character
  EXPECT_EQ(w.sv().FaceAt(1), "");
  EXPECT_FALSE(w.Face(1).activeSelf());
  EXPECT_EQ(w.sv().FaceAt(2), "A");
  w.scn().SetFace("4&Acalm", true);
  EXPECT_EQ(w.sv().FaceAt(2), "");
  // The lookup treats A and H as one too, so asking for H finds the A at position 4. N yields 3
  // although this test never places N.
  EXPECT_EQ(w.scn().FaceIchi("H"), 4);
  EXPECT_EQ(w.scn().FaceIchi("N"), 3);
  EXPECT_EQ(w.scn().FaceIchi("."), 0);
}

TEST(Faces, PlaceholderMovesAndClearsOnlyItsRecord) {
  InterpWorld w;
  w.scn().SetFace("1&o", true);
  w.scn().SetFace("2&o", true);
  EXPECT_EQ(w.sv().FaceAt(1), "");
  EXPECT_EQ(w.sv().FaceAt(2), "o");
  // Written straight into the record, so that the "_" item has something to clear at position 0
  // while position 2 must stay.
  w.sv().SetFace(0, "X");
  w.scn().SetFace("0&_", true);
  EXPECT_EQ(w.sv().FaceAt(0), "");
  EXPECT_EQ(w.sv().FaceAt(2), "o");
}

TEST(Faces, ImmediateEffects) {
  InterpWorld w;
  w.scn().SetFace("Ax\tBx\tNx\tCx\tHy", false);
  // H is A's other form: A leaves position 1 for it.
  EXPECT_EQ(w.sv().FaceAt(1), "");
  EXPECT_EQ(w.sv().FaceAt(5), "H");
  w.scn().SetFace("Ax\tBx\tNx\tCx", false);
  // The records at 1 and 4 are checked right after the call, without playing the queue: an exit
  // empties the record when the item is read.
  w.scn().SetFace("0[36]\t0[40]", true);
  EXPECT_EQ(w.sv().FaceAt(1), "");
  EXPECT_EQ(w.sv().FaceAt(4), "");
  EXPECT_EQ(w.sv().FaceAt(2), "B");
  w.scn().SetFace("0[43 3]", false);  // without effects the centre exit clears position 3
  EXPECT_EQ(w.sv().FaceAt(3), "");
  EXPECT_EQ(w.sv().FaceAt(2), "B");
  // Clearing the stage is no motion: with or without effects every position goes.
  for (bool effects : {true, false}) {
    w.scn().SetFace("2&Bx", false);
    w.scn().SetFace("0[43 16]", effects);
    EXPECT_EQ(w.sv().FaceAt(2), "") << effects;
  }
  // Items are handled from left to right, so the second one already finds N at the centre and
  // shifts it to 84, the mirror of the -84 that [42 7] gives.
  w.scn().SetFace("3&Nx\t0[42 8]", true);
  EXPECT_EQ(w.Face(3).rect.anchoredPosition, (plat::Vec2{84, 120}));
}

TEST(Faces, AnEmptyItemIsPassedOver) {
  // A trailing tab makes an empty sixth item; empty items address nothing.
  InterpWorld w;
  // N replaces C at position 3, and the empty items before it leave B alone. A sixth item that has
  // text halts the run instead.
  w.Play({"3\tA\tB\tC\tH\tK\t", "3\t\t\t3&N", "4\t_\tend"});
  EXPECT_EQ(w.sv().FaceAt(2), "B");
  EXPECT_EQ(w.sv().FaceAt(3), "N");
  EXPECT_EQ(w.sv().FaceAt(5), "K");
  EXPECT_EQ(w.NewErrors(), 0);
}

TEST(Faces, NekoLayout) {
  InterpWorld w;
  w.scn().SetFace("[44 3]", true);
  EXPECT_EQ(w.Queued(), (Lines{"$44 3 -446", "#20"}));
  // The start lies one picture height below the queued value: -718 + 272 = -446.
  EXPECT_EQ(w.Face(3).rect.anchoredPosition, (plat::Vec2{0, -718}));
  EXPECT_EQ(w.Face(3).rect.sizeDelta, (plat::Vec2{512, 272}));
  EXPECT_EQ(w.Face(1).rect.anchoredPosition, (plat::Vec2{-212, -315}));
}

TEST(Faces, SeparatorsInAFaceEntryBecomeSpaces) {
  InterpWorld w;
  LogCapture log;
  w.scn().SetFace("1&Asmi,le", true);
  EXPECT_EQ(w.sv().FlookAt(1), "smi le");
  // The world holds a picture named "Asmi le", so the replaced comma is the only error.
  EXPECT_EQ(w.NewErrors(), 1);
  EXPECT_EQ(
      log.errorsContaining(" error: \"#\" or \",\" in a face item replaced by a space: Asmi,le"), 1)
      << log.text();
}

TEST(Faces, ClearFaceOutOnlyResetsTheFacesThatLeft) {
  InterpWorld w;
  w.scn().SetFace("Ax\tBx", true);
  w.scn().LastTalk = "A";
  // An exit motion empties the record and leaves the picture where it went.
  w.sv().SetFace(1, "");
  w.Face(1).rect.anchoredPosition = {-900, 0};
  // With true, a position is reset only if its record is empty, so B and LastTalk survive; with
  // false, B is hidden as well and LastTalk is emptied.
  w.scn().ClearFace(true);
  EXPECT_FALSE(w.Face(1).activeSelf());
  EXPECT_EQ(w.Face(1).rect.anchoredPosition, (plat::Vec2{-174, -62}));
  EXPECT_TRUE(w.Face(2).activeSelf());
  EXPECT_EQ(w.scn().LastTalk, "A");
  w.scn().ClearFace(false);
  EXPECT_FALSE(w.Face(2).activeSelf());
  EXPECT_EQ(w.scn().LastTalk, "");
}

}  // namespace
