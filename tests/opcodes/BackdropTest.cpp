// Backgrounds, sky, curtain and overlays played as stage commands on the real game scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/LogCapture.h"
#include "tests/opcodes/GameStage.h"

namespace {

using BgState = AnimEngine::BgState;
using plat::Vec2;

// Each row writes its start state straight into the engine, so a row doesn't depend on where the
// one before it ended, and rows can be added or reordered freely.
TEST(Curtain, EachMovePlaysAtMostOneStateAndLandsOnItsTarget) {
  GameStage w;
  ASSERT_TRUE(w.loaded);
  // The played name is built from the two states. White matters only between CLEAR and BLACK:
  // closing plays CtoW and opening plays WtoC, while moves to or from GRAY keep the G and B names
  // in either colour. A move to the state already held plays nothing.
  const struct {
    BgState from;
    bool black;
    const char* command;
    const char* played;  // nullptr: nothing played
    BgState to;
  } moves[] = {
      {BgState::CLEAR, true, "$22 1", nullptr, BgState::CLEAR},
      {BgState::CLEAR, true, "$22 2", "CtoG", BgState::GRAY},
      {BgState::CLEAR, true, "$22 3", "CtoB", BgState::BLACK},
      {BgState::CLEAR, false, "$22 3", "CtoW", BgState::BLACK},
      {BgState::GRAY, true, "$22 1", "GtoC", BgState::CLEAR},
      {BgState::GRAY, true, "$22 2", nullptr, BgState::GRAY},
      {BgState::GRAY, false, "$22 3", "GtoB", BgState::BLACK},
      {BgState::BLACK, true, "$22 1", "BtoC", BgState::CLEAR},
      {BgState::BLACK, false, "$22 1", "WtoC", BgState::CLEAR},
      {BgState::BLACK, false, "$22 2", "BtoG", BgState::GRAY},
      {BgState::BLACK, true, "$22 3", nullptr, BgState::BLACK},
  };
  plat::Animator& curtain = *w.Obj("Curtain").animator();
  plat::Animator& eye = *w.Obj("EyeC").animator();
  plat::Animator& title = *w.Obj("SaveName").animator();
  for (const auto& m : moves) {
    const std::string what = std::string(m.command) + (m.black ? " black" : " white");
    // Sub-opcode 10 selects black and 11 white. The choice has to be made before the move, because
    // the name played depends on it.
    w.Play(m.black ? "$22 10" : "$22 11");
    ASSERT_EQ(w.anim().BgIsBlack, m.black);
    w.anim().BgBlack = m.from;
    // A hidden curtain comes back only when it closes from open.
    w.Obj("Curtain").setActive(false);
    // The counters are read after the colour command, so only the move under test is counted.
    // Comparing counts also catches a replay of the same state, which the state name alone would
    // not show.
    const int plays = curtain.plays, eyePlays = eye.plays, titlePlays = title.plays;
    w.Play(m.command);
    EXPECT_EQ(w.anim().BgBlack, m.to) << what;
    EXPECT_EQ(curtain.plays - plays, m.played ? 1 : 0) << what;
    if (m.played) {
      EXPECT_EQ(curtain.state, m.played) << what;
    }
    // The curtain was hidden just above, so a row from GRAY or BLACK expects it to stay hidden
    // even though its animator played.
    EXPECT_EQ(w.Obj("Curtain").activeSelf(), m.played && m.from == BgState::CLEAR) << what;
    // The eye-catch fades in only as the closed curtain lifts to half-dark.
    const bool eyeCatch = m.from == BgState::BLACK && m.to == BgState::GRAY;
    EXPECT_EQ(eye.plays - eyePlays, eyeCatch ? 1 : 0) << what;
    EXPECT_EQ(title.plays - titlePlays, eyeCatch ? 1 : 0) << what;
  }
  // These names are left by the only row that goes from BLACK to GRAY. The row after it plays
  // nothing, so they survive to the end of the loop.
  EXPECT_EQ(eye.state, "EyeFI");
  EXPECT_EQ(title.state, "SaveNameFI");
  EXPECT_EQ(w.Errors(), 0);
}

TEST(Curtain, ChapterCardOpensFadesTheEyeCatchOutAndHidesTheCurtain) {
  GameStage w;
  // The eye-catch fades out with the card, so the test starts from GRAY, the state in which the
  // eye-catch has been faded in.
  w.anim().BgBlack = BgState::GRAY;
  w.Play("$22 4");
  EXPECT_EQ(w.ports().calls, (std::vector<std::string>{"DispSkip off"}))
      << "every curtain command hides the skip button";
  EXPECT_EQ(w.anim().BgBlack, BgState::CLEAR);
  EXPECT_EQ(w.State("Curtain"), "GtoC");
  EXPECT_EQ(w.State("EyeC"), "EyeFO");
  EXPECT_EQ(w.State("SaveName"), "SaveNameFO");
  // Sub-opcode 0 only hides the object. The recorded state stays CLEAR, which lets a later close
  // bring the curtain back.
  w.Play("$22 0");
  EXPECT_FALSE(w.Obj("Curtain").activeSelf());
  EXPECT_EQ(w.anim().BgBlack, BgState::CLEAR);
  // The count is read before the refused commands below, since each of those is expected to log an
  // error of its own.
  EXPECT_EQ(w.Errors(), 0);
  // The title's own effects have no place in the game scene.
  LogCapture log;
  std::vector<std::string> expected;
  for (const char* title : {"$22 5", "$22 8", "$22 9"}) {
    w.Play(title);
    expected.push_back(std::string("stage command \"") + title +
                       "\": this sub-opcode belongs to the title scene");
  }
  EXPECT_EQ(log.errors(), expected);
}

TEST(Curtain, TitleSceneOpensItsCurtainAndRefusesTheGameOverlays) {
  // Any scene name but "Title" makes the fixture's driver a game driver, so this argument also
  // decides which sub-opcodes are accepted.
  GameStage w("Title");
  ASSERT_TRUE(w.loaded);
  w.Play("$22 1");
  // BtoC is played only from BLACK with the black colour, so this also shows that the title scene
  // starts with a closed black curtain.
  EXPECT_EQ(w.State("Curtain"), "BtoC");
  w.Play("$22 5");
  w.Play("$22 9");
  EXPECT_EQ(w.Errors(), 0);
  LogCapture log;
  w.Play("$22 6");
  w.Play("$22 4");
  EXPECT_EQ(log.errors(),
            (std::vector<std::string>{
                "stage command \"$22 6\": this sub-opcode belongs to the game scene",
                "stage command \"$22 4\": this sub-opcode belongs to the game scene"}));
  EXPECT_EQ(w.anim().BgBlack, BgState::CLEAR);
}

TEST(Layout, ImmediateLayoutsPlaceBackgroundAndSkyAndRecordTheView) {
  GameStage w;
  // Every row starts from these marks, so that what a command leaves alone shows.
  const Vec2 bgAt{11, 22}, bgSize{55, 66}, bgPivot{0.25f, 0.75f}, skyAt{33, 44}, skySize{77, 88};
  // A value equal to its mark (-7, "mark" or one of the constants above) means the command must
  // not touch that field. A sky of n screens is 1148 * n high and is centred so that its lower
  // edge stays at 574, half a screen up: one screen gives 574 + 574 = 1148, two give 574 + 1148 =
  // 1722.
  const struct {
    const char* command;
    Vec2 bgAt, bgSize, bgPivot, skyAt, skySize;
    int dir, len, now;
    const char* skyName;
  } rows[] = {
      {"$27 0 clouds 1", bgAt, bgSize, bgPivot, {0, 1148}, {768, 1148}, -7, 1, -7, "clouds"},
      {"$27 0 clouds 2", bgAt, bgSize, bgPivot, {0, 1722}, {768, 2296}, -7, 2, -7, "clouds"},
      {"$27 1", {0, 0}, bgSize, bgPivot, {0, 1148}, skySize, 0, -7, -7, "mark"},
      {"$27 2", {0, -1148}, bgSize, bgPivot, {0, 0}, skySize, 1, 1, 2, "mark"},
      {"$27 3", bgAt, bgSize, bgPivot, skyAt, skySize, -7, -7, -7, "mark"},
      {"$27 4", {0, 0}, bgSize, bgPivot, {0, 1722}, {768, 2296}, -7, -7, -7, "mark"},
      {"$27 5", {0, 0}, bgSize, bgPivot, {0, -575}, skySize, 1, 2, 5, "mark"},
      {"$27 6", {0, 0}, {768, 1148}, {0.5f, 0.5f}, {0, 1148}, {768, 1148}, 0, -7, -7, "sky"},
      {"$27 7", bgAt, bgSize, bgPivot, skyAt, skySize, -7, -7, -7, "mark"},
      {"$27 -1", bgAt, bgSize, bgPivot, skyAt, skySize, -7, -7, -7, "mark"},
  };
  for (const auto& r : rows) {
    plat::RectTransform &bg = w.Rect("Bg"), &sky = w.Rect("Sky");
    bg.anchoredPosition = bgAt;
    bg.sizeDelta = bgSize;
    bg.pivot = bgPivot;
    sky.anchoredPosition = skyAt;
    sky.sizeDelta = skySize;
    w.Obj("Sky").image()->picture = "mark";
    // The record is marked as well as the scene objects, because a command may move the picture
    // without recording a view, as "$27 4" does, or record a view without moving the background,
    // as "$27 0" does.
    w.bg() = BgInfo{-7, "mark", "mark", -7, -7};
    w.Obj("OldDay").setActive(true);
    // Playing takes a single tick, so a layout that slid to its place instead of jumping there
    // would fail the checks below.
    w.Play(r.command);
    EXPECT_EQ(bg.anchoredPosition, r.bgAt) << r.command;
    EXPECT_EQ(bg.sizeDelta, r.bgSize) << r.command;
    EXPECT_EQ(bg.pivot, r.bgPivot) << r.command;
    EXPECT_EQ(sky.anchoredPosition, r.skyAt) << r.command;
    EXPECT_EQ(sky.sizeDelta, r.skySize) << r.command;
    EXPECT_EQ(w.bg().Dir, r.dir) << r.command;
    EXPECT_EQ(w.bg().Len, r.len) << r.command;
    EXPECT_EQ(w.bg().Now, r.now) << r.command;
    EXPECT_EQ(w.bg().SkyName, r.skyName) << r.command;
    EXPECT_EQ(w.bg().BgName, "mark") << r.command;
    // The record keeps the bare name while the image takes the full resource path, so "clouds" is
    // expected as "lumoxImg/bg/clouds".
    const std::string picture =
        std::string(r.skyName) == "mark" ? "mark" : "lumoxImg/bg/" + std::string(r.skyName);
    EXPECT_EQ(w.Obj("Sky").image()->picture, picture) << r.command;
    // Only the reset puts the old-day overlay away.
    const bool reset = std::string(r.command) == "$27 6";
    EXPECT_EQ(w.Obj("OldDay").activeSelf(), !reset) << r.command;
    if (reset) {
      EXPECT_EQ(w.Rect("OldDay").anchoredPosition, (Vec2{0, -1200}));
    }
  }
  EXPECT_EQ(w.Errors(), 0);
}

TEST(Layout, WideBackgroundTurnsPagesWithoutClamping) {
  GameStage w;
  plat::RectTransform& bg = w.Rect("Bg");
  // The argument is the number of pages, each 768 wide, so three pages give 3 * 768 = 2304.
  w.Play("$26 3");
  EXPECT_EQ(bg.sizeDelta, (Vec2{2304, 1148}));
  EXPECT_EQ(w.bg().Dir, 2);
  EXPECT_EQ(w.bg().Len, 3);
  EXPECT_EQ(w.bg().Now, 0);
  w.Play("$27 11");
  EXPECT_EQ(bg.pivot, (Vec2{0, 0.5f}));
  // With the pivot on the left edge, page p stands at -384 - 768 * p: page 1 at -1152, page 2 at
  // -1920 and page -1 at 384.
  EXPECT_EQ(bg.anchoredPosition, (Vec2{-1152, 0}));
  EXPECT_EQ(w.anim().Scroll_x, 1);
  EXPECT_EQ(w.bg().Now, 1);

  w.Play("$28 14");
  // The page and the record change as soon as the command plays, while the picture is still
  // sliding towards its new place.
  EXPECT_EQ(w.anim().Scroll_x, 2);
  EXPECT_EQ(w.bg().Now, 2);
  w.Advance(1.2f);
  EXPECT_GT(bg.anchoredPosition.x, -1900) << "still on its way";
  w.Advance(0.3f);
  EXPECT_TRUE(Near(bg.anchoredPosition, {-1920, 0}));

  // Together the two commands take the page from 2 to -1, one before the first. Nothing holds the
  // page inside the recorded length.
  w.Play("$27 10");
  w.Play("$28 13");
  EXPECT_EQ(w.bg().Now, -1);
  w.Advance(1.5f);
  EXPECT_TRUE(Near(bg.anchoredPosition, {384, 0}));
  // Any other sub-opcode of 10 or more re-aligns the current page.
  bg.anchoredPosition.x = 0;
  // The background was pushed off its page by hand, so it has to slide back to 384 while the page
  // number stays at -1.
  w.Play("$28 12");
  w.Advance(1.5f);
  EXPECT_EQ(w.anim().Scroll_x, -1);
  EXPECT_TRUE(Near(bg.anchoredPosition, {384, 0}));
  EXPECT_EQ(w.Errors(), 0);
}

TEST(Layout, VerticalPansTweenBackgroundAndSkyWithTheDefaultEase) {
  const struct {
    const char* command;
    int now;
    float bgY, skyY, seconds;
  } pans[] = {
      {"$28 1", 2, -1148, 0, 1.5f},
      {"$28 2", 1, 0, 1148, 1.5f},
      {"$28 4", 5, -2296, -575, 3},
  };
  for (const auto& p : pans) {
    GameStage w;
    plat::RectTransform &bg = w.Rect("Bg"), &sky = w.Rect("Sky");
    // Both start away from every target in the table, so a pan that forgot one of them could not
    // pass by already being there.
    bg.anchoredPosition = {0, 500};
    sky.anchoredPosition = {0, 700};
    w.Play(p.command);
    EXPECT_EQ(w.bg().Now, p.now) << p.command;
    // Play has already used one tick of the pan, so this stops 0.1 s before the end and the next
    // step goes 0.1 s past it.
    w.Advance(p.seconds - AnimEngine::IntervalSec - 0.1f);
    EXPECT_GT(std::abs(bg.anchoredPosition.y - p.bgY), 0.5f) << p.command;
    EXPECT_GT(std::abs(sky.anchoredPosition.y - p.skyY), 0.5f) << p.command;
    w.Advance(0.2f);
    EXPECT_TRUE(Near(bg.anchoredPosition, {0, p.bgY})) << p.command;
    EXPECT_TRUE(Near(sky.anchoredPosition, {0, p.skyY})) << p.command;
  }
  // The pan up a two-screen sky: the sky's lower edge never stands above the background's upper
  // edge, or the black behind them shows as a line between the two.
  {
    GameStage w;
    w.Play("$27 0 clouds 2");
    w.Play("$27 4");
    w.Play("$28 4");
    const plat::RectTransform &bg = w.Rect("Bg"), &sky = w.Rect("Sky");
    // The edges are compared at every tick because two tweens can agree at both ends and still
    // part on the way. The sky starts with its lower edge at 1722 - 1148 = 574 and ends at -575 -
    // 1148 = -1723, one unit below the top of a background 1148 high, which ends at -2296 + 574 =
    // -1722.
    for (int tick = 0; tick < 150; ++tick) {
      const float bgTop = bg.anchoredPosition.y + bg.sizeDelta.y / 2;
      const float skyBottom = sky.anchoredPosition.y - sky.sizeDelta.y / 2;
      ASSERT_LE(skyBottom, bgTop + 0.01f) << "at tick " << tick;
      w.Advance(AnimEngine::IntervalSec);
    }
  }
  // Sine in and out: a quarter of the way into the time is about a seventh of the way.
  GameStage w;
  w.Rect("Bg").anchoredPosition = {0, 0};
  w.Play("$28 1");
  // 0.375 s is a quarter of the 1.5 s pan, less the tick Play has spent. The ease gives (1 -
  // cos(45 degrees)) / 2 = 0.1464 there, so y is about -168; a linear pan would already be at
  // -287.
  w.Advance(0.375f - AnimEngine::IntervalSec);
  EXPECT_NEAR(w.Rect("Bg").anchoredPosition.y, -1148 * 0.1464f, 1.5f);
  // A stopped pan stays where it stands, the sky with it.
  w.anim().KillTween();
  const Vec2 bgAt = w.Rect("Bg").anchoredPosition, skyAt = w.Rect("Sky").anchoredPosition;
  w.Advance(2);
  EXPECT_EQ(w.Rect("Bg").anchoredPosition, bgAt);
  EXPECT_EQ(w.Rect("Sky").anchoredPosition, skyAt);
  // Stopping must also empty both handles, not just halt the motion.
  EXPECT_FALSE(w.anim().TwBg);
  EXPECT_FALSE(w.anim().TwSky);
}

TEST(Overlays, EyeCatchShowsPictureAndTitleAndResetsTheLayout) {
  GameStage w;
  // The first "(" of a title becomes a line break and the closing ")" at the end is dropped;
  // brackets in between stay, so "A(B)C(D)" gives "A" and "B)C(D". An empty pair at the end leaves
  // the title as written. Card 1 places its title at x = -87, the other two at 103.
  const struct {
    const char* command;
    const char* picture;
    const char* title;
    Vec2 at;
  } cards[] = {
      {"$21 1,Spring(Morning)", "Game/parts/Eyecatch1", "Spring\nMorning", {-87, 26}},
      {"$21 2,A(B)C(D)", "Game/parts/Eyecatch2", "A\nB)C(D", {103, 26}},
      {"$21 3,Two words ()", "Game/parts/Eyecatch3", "Two words ()", {103, 26}},
  };
  for (const auto& c : cards) {
    w.Rect("Bg").anchoredPosition = {5, 5};
    w.Rect("Sky").sizeDelta = {5, 5};
    w.Play(c.command);
    plat::SceneObject &eye = w.Obj("EyeC"), &title = w.Obj("SaveName");
    EXPECT_TRUE(eye.activeSelf()) << c.command;
    EXPECT_EQ(eye.image()->picture, c.picture) << c.command;
    // The card is active but fully transparent. It becomes visible only when the curtain later
    // goes from BLACK to GRAY and plays the fade-in.
    EXPECT_EQ(eye.image()->color.a, 0) << c.command;
    EXPECT_TRUE(title.activeSelf()) << c.command;
    EXPECT_EQ(title.text()->text, c.title) << c.command;
    EXPECT_EQ(title.text()->color.a, 0) << c.command;
    EXPECT_EQ(title.rect.anchoredPosition, c.at) << c.command;
    EXPECT_EQ(w.Rect("Bg").anchoredPosition, (Vec2{0, 0})) << c.command;
    EXPECT_EQ(w.Rect("Sky").anchoredPosition, (Vec2{0, 1148})) << c.command;
    EXPECT_EQ(w.Rect("Sky").sizeDelta, (Vec2{768, 1148})) << c.command;
  }
  w.Rect("Bg").anchoredPosition = {5, 5};
  // Without any argument the command is valid: it puts the card away and still resets the layout.
  // "$21 1", which has a number but no title, is an error.
  w.Play("$21");
  EXPECT_FALSE(w.Obj("EyeC").activeSelf());
  EXPECT_EQ(w.Rect("Bg").anchoredPosition, (Vec2{0, 0}));
  EXPECT_EQ(w.Errors(), 0);
}

TEST(Overlays, OldDayAndMosaicAreRecordedForAResume) {
  GameStage w;
  plat::SceneObject &oldDay = w.Obj("OldDay"), &mosaic = w.Obj("Mosaic");
  w.Play("$22 6");
  EXPECT_TRUE(oldDay.activeSelf());
  EXPECT_EQ(oldDay.rect.anchoredPosition, (Vec2{0, 0}));
  EXPECT_EQ(w.bg().Dir, 3);
  // With an overlay the sky name holds a stage command without its "$" instead of a picture name,
  // and Dir is 3. Putting the old day away records "22 0", not the "22 7" that was played.
  EXPECT_EQ(w.bg().SkyName, "22 6");
  w.Play("$22 7");
  EXPECT_FALSE(oldDay.activeSelf());
  EXPECT_EQ(oldDay.rect.anchoredPosition, (Vec2{0, -1200}));
  EXPECT_EQ(w.bg().Dir, 3);
  EXPECT_EQ(w.bg().SkyName, "22 0");

  w.Play("$24 mosaic 100.50 200");
  EXPECT_TRUE(mosaic.activeSelf());
  // The x argument is shifted by -244, so 100.50 lands at -143.5.
  EXPECT_EQ(mosaic.rect.anchoredPosition, (Vec2{100.5f - 244, 345}));
  EXPECT_EQ(w.bg().SkyName, "24 mosaic 100.50 200") << "the fields as written";
  w.Advance(AnimEngine::IntervalSec);
  EXPECT_EQ(mosaic.image()->picture, "Game/parts/mosaic2");

  // A new background ends a running mosaic: the pattern goes back to -1, and the object is hidden
  // and parked at y = 800.
  w.Play("$20 night");
  EXPECT_EQ(w.Obj("Bg").image()->picture, "lumoxImg/bg/night");
  EXPECT_EQ(w.bg().BgName, "night");
  EXPECT_EQ(w.anim().MosPat, -1);
  EXPECT_FALSE(mosaic.activeSelf());
  EXPECT_EQ(mosaic.rect.anchoredPosition, (Vec2{0, 800}));
  // Without a mosaic running only the picture changes.
  mosaic.setActive(true);
  mosaic.rect.anchoredPosition = {1, 2};
  // The pattern is still -1 here, so the object shown by hand does not count as a running mosaic
  // and is left alone.
  w.Play("$20 room1");
  EXPECT_EQ(w.bg().BgName, "room1");
  EXPECT_TRUE(mosaic.activeSelf());
  EXPECT_EQ(mosaic.rect.anchoredPosition, (Vec2{1, 2}));
  EXPECT_EQ(w.Errors(), 0);
}

TEST(Backdrop, MalformedCommandsAreConsumedWithOneErrorAndChangeNothing) {
  GameStage w;
  const std::string record = w.bg().ToStr();
  const Vec2 bgSize = w.Rect("Bg").sizeDelta;
  // The list mixes missing arguments, words in place of numbers and a fraction where an integer is
  // needed. Several entries have a good first argument and fail on a later one, so a command must
  // check all of its arguments before it changes anything.
  for (const char* bad : {"$20", "$21 x", "$21 1", "$22", "$22 x", "$24 m", "$24 m 1", "$24 m x 2",
                          "$26", "$26 2.5", "$27", "$27 0 sky", "$27 0 sky x", "$28", "$28 q"}) {
    const int errors = w.Errors();
    w.Play(bad);
    EXPECT_EQ(w.Errors(), errors + 1) << bad;
    // A bad command still has to leave the queue, or the commands behind it would never play.
    EXPECT_TRUE(w.anim().Drained()) << bad;
    EXPECT_EQ(w.bg().ToStr(), record) << bad;
    EXPECT_EQ(w.Rect("Bg").sizeDelta, bgSize) << bad;
    EXPECT_EQ(w.anim().MosPat, -1) << bad;
    EXPECT_FALSE(w.Obj("EyeC").activeSelf()) << bad;
    EXPECT_EQ(w.tweens().running(), 0u) << bad;
  }
}

TEST(Backdrop, AClosedCurtainLetsPressesThroughToTheButtonsAboveTheStage) {
  GameStage g;
  g.Obj("Curtain").setActive(true);
  g.Obj("BtnMenu").setActive(true);
  auto [lo, hi] = g.world.canvasRect(g.Obj("BtnMenu"));
  const plat::Vec2 canvas = g.world.canvasSize();
  const plat::Vec2 centre{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2};
  // Canvas coordinates have their origin in the middle and the pointer counts from a corner, hence
  // the added half: a button centred at x = 0 is pressed at 0.5 * 768 = 384.
  g.input.pointerPosition = {(centre.x / canvas.x + 0.5f) * g.input.screenWidth,
                             (centre.y / canvas.y + 0.5f) * g.input.screenHeight};
  g.input.pointerDown = g.input.pointerHeld = true;
  g.Advance(0.02f);
  EXPECT_EQ(g.world.eventSystem().selected(), &g.Obj("BtnMenu"));
}

}  // namespace

namespace {

/// The curtain as it looks (its colour while it is shown) and the background record and page.
std::string Left(GameStage& w) {
  const AnimEngine& a = w.anim();
  plat::SceneObject& curtain = w.Obj("Curtain");
  std::string s = "curtain " + std::to_string(static_cast<int>(a.BgBlack)) +
                  (a.BgIsBlack ? " black" : " white");
  // The look of a hidden curtain is left out, so two stages may differ there and still compare
  // equal.
  if (curtain.activeSelf()) {
    const plat::Color c = curtain.image()->color;
    s += " shown " + w.State("Curtain") + (curtain.animator()->playing ? " playing " : " ") +
         std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " +
         std::to_string(c.a);
  }
  const BgInfo& bg = Save::Instance().sv.Bg;
  return s + "\nBg " + std::to_string(bg.Dir) + "," + bg.BgName + "," + bg.SkyName + "," +
         std::to_string(bg.Len) + "," + std::to_string(bg.Now) + " page " +
         std::to_string(a.Scroll_x) + "\n";
}

TEST(RecordOnly, LeavesTheCurtainAndTheRecordAsPlayedCommandsLeaveThem) {
  // The cases cover a leading zero in the opcode, a white curtain, other commands between curtain
  // moves, overlays, page turns and a sky followed by a view that keeps it.
  const std::vector<std::vector<std::string>> cases = {
      {"$22 3"},
      {"$022 3"},
      {"$22 3", "$22 2"},
      {"$22 11", "$22 3"},
      {"$22 3", "$22 1", "$22 0"},
      {"$22 3", "#30", "$20 room1", "$27 6", "$22 1", "#23", "$22 0"},
      {"$22 6"},
      {"$26 3", "$27 11", "$28 14"},
      {"$27 0 dusk 2", "$27 5"},
  };
  // Both start from the curtain open and hidden, as a scenario's first background leaves it.
  const auto opened = [](GameStage& w) {
    // The opening is given time to finish before the curtain is hidden. The port calls are cleared
    // afterwards because these curtain commands have already switched the skip button off.
    w.Play("$22 1");
    w.Advance(5);
    w.Play("$22 0");
    w.ports().calls.clear();
  };
  for (const std::vector<std::string>& commands : cases) {
    std::string played;
    {
      GameStage w;
      opened(w);
      for (const std::string& c : commands) w.anim().Add(c);
      // The limit ends the loop if a command never finishes; the comparison then fails instead of
      // the test hanging.
      for (int tick = 0; tick < 200 && !w.anim().Drained(); ++tick)
        w.Advance(AnimEngine::IntervalSec);
      w.Advance(5);  // every move and tween plays out
      played = Left(w);
    }
    GameStage w;
    opened(w);
    // The opening commands are still stored in the queue, so the size is compared with this index
    // and not with zero.
    const int queued = w.anim().sIdx;
    for (const std::string& c : commands) w.anim().RecordOnly(c, {"scn1.txt", 3});
    EXPECT_EQ(w.anim().cmd.size(), static_cast<std::size_t>(queued))
        << commands.front() << ": nothing is queued";
    EXPECT_FALSE(w.anim().TwBg) << commands.front() << ": no tween";
    // A frame of no length lets the scene update without moving any time on, so the recorded
    // result must look finished at once.
    w.Advance(0);
    EXPECT_EQ(Left(w), played) << commands.front();
    EXPECT_TRUE(w.ports().calls.empty()) << commands.front() << ": no button changes";
    EXPECT_EQ(w.anim().wait, 0) << commands.front();
    EXPECT_EQ(w.Errors(), 0) << commands.front();
  }
}

TEST(RecordOnly, AMalformedCommandIsLoggedAtItsLineAndChangesNothing) {
  GameStage w;
  const std::string before = Left(w);
  LogCapture log;
  // The file and line passed in become the prefix of the logged message, which is how an error in
  // a skipped command can be traced to its scenario line.
  w.anim().RecordOnly("$22 x", {"scn1.txt", 3});
  w.anim().RecordOnly("$26", {"scn1.txt", 4});
  EXPECT_EQ(log.errors(),
            (std::vector<std::string>{"scn1.txt:3: error: stage command \"$22 x\": argument 1 is "
                                      "not an integer",
                                      "scn1.txt:4: error: stage command \"$26\": argument 1 is "
                                      "missing"}));
  w.Advance(0);
  EXPECT_EQ(Left(w), before);
}

}  // namespace
