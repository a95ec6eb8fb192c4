/*
 * Checks the object tree, the behaviour callbacks, the layout geometry and the routines through a
 * world that is stepped one frame at a time. Recorders append entries such as "a.start" to a log,
 * and a test clears it before the action it looks at, so the comparison covers the exact calls and
 * their order. Hiding and moving objects takes effect at once, while start, update and the freeing
 * of destroyed objects wait for a frame. The end of a world still calls its behaviours, so a log
 * must be declared before the world.
 */
#include <gtest/gtest.h>

#include "TestWorld.h"

namespace {

using kstest::record;
using Log = std::vector<std::string>;

TEST(Scene, FindsActiveOrHiddenObjectsSceneRootsFirstAndByPath) {
  kstest::TestWorld t;
  auto& w = t.world;
  // Made before the canvas, so a search in order of creation would meet the "Same" under this
  // object first.
  auto& keep = w.createObject("Keep");
  w.createObject("Same", &keep);
  w.dontDestroyOnLoad(keep);
  auto& canvas = w.createObject("Canvas");
  auto& panel = w.createObject("Panel", &canvas);
  auto& title = w.createObject("Title", &panel);
  auto& same = w.createObject("Same", &canvas);
  panel.setActive(false);

  EXPECT_EQ(w.find("Title"), &title);  // Under a hidden parent.
  EXPECT_EQ(w.find("Same"), &same);    // The scene before the persistent roots.
  EXPECT_EQ(w.find("Keep"), &keep);
  EXPECT_EQ(w.find("Canvas/Panel/Title"), &title);
  EXPECT_EQ(canvas.findChild("Panel/Title"), &title);
  EXPECT_EQ(canvas.findChild("Title"), nullptr);  // Direct children only.
  EXPECT_EQ(canvas.findChild("Panel/"), nullptr);
  EXPECT_EQ(w.find("Nothing"), nullptr);

  w.destroy(same);
  // With the scene's own "Same" destroyed, the search goes on to the persistent roots and finds
  // the one under Keep.
  EXPECT_EQ(w.find("Same"), keep.findChild("Same"));  // A destroyed object is not found any more.
}

TEST(Scene, HidingCallsOnDisableForShownEnabledBehavioursOnly) {
  Log log;  // Outlives the world, whose end still calls the recorders.
  kstest::TestWorld t;
  auto& root = t.world.createObject("Root");
  auto& shown = t.world.createObject("Shown", &root);
  auto& hidden = t.world.createObject("Hidden", &root);
  record(root, log, "root");
  record(shown, log, "shown");
  record(hidden, log, "hidden");
  // A second recorder on the same object, switched off by its own flag: it must stay silent when
  // the object is hidden.
  record(shown, log, "off").enabled = false;
  hidden.setActive(false);
  log.clear();

  root.setActive(false);
  EXPECT_EQ(log, (Log{"root.disable", "shown.disable"}));
  EXPECT_FALSE(shown.activeInHierarchy());
  EXPECT_TRUE(shown.activeSelf());
  // The root is already inactive, so nothing changes and the log keeps its two entries.
  root.setActive(false);
  EXPECT_EQ(log.size(), 2u);
}

TEST(Scene, StartRunsBeforeFirstUpdateInSceneOrderAndSkipsHiddenObjects) {
  Log log;  // Outlives the world, whose end still calls the recorders.
  kstest::TestWorld t;
  auto& a = t.world.createObject("A");
  auto& a1 = t.world.createObject("A1", &a);
  auto& b = t.world.createObject("B");
  record(a, log, "a");
  record(a1, log, "a1");
  record(b, log, "b");
  b.setActive(false);
  EXPECT_EQ(log, (Log{"b.disable"}));  // Shown since it was made, so it is disabled now.
  log.clear();

  t.frame();
  // The starts all run before the first update, and a parent comes before its child.
  EXPECT_EQ(log, (Log{"a.start", "a1.start", "a.update", "a1.update"}));
  log.clear();
  b.setActive(true);
  t.frame();
  // b starts only now because it was hidden during the first frame. The other two do not start a
  // second time.
  EXPECT_EQ(log, (Log{"b.start", "a.update", "a1.update", "b.update"}));
}

// Creates an object with a recorder during its own update: the newcomer waits for the next frame.
class Spawner : public plat::Behaviour {
 public:
  explicit Spawner(Log& log) : log_(log) {}
  void update(float) override {
    if (spawned_) return;
    spawned_ = true;
    record(world().createObject("New"), log_, "new");
  }

 private:
  Log& log_;
  bool spawned_ = false;
};

TEST(Scene, ObjectsMadeDuringAFrameStartOnTheNextFrame) {
  Log log;  // Outlives the world, whose end still calls the recorders.
  kstest::TestWorld t;
  t.world.createObject("S").addBehaviour(std::make_unique<Spawner>(log));
  t.frame();
  // "New" was made in the update of this frame, after the starts had run, so it has recorded
  // nothing so far.
  EXPECT_TRUE(log.empty());
  t.frame();
  EXPECT_EQ(log, (Log{"new.start", "new.update"}));
}

// Has no end of its own: it stops only when it is dropped from outside, for example with its
// owner. steps counts how often it ran.
plat::Routine Forever(int& steps) {
  for (;;) {
    ++steps;
    co_await plat::NextFrame{};
  }
}

TEST(Scene, DestroyHidesAtOnceFreesAtFrameEndAndEndsWhatTheObjectOwns) {
  Log log;
  kstest::TestWorld t;
  auto& w = t.world;
  auto& canvas = w.createObject("Canvas");
  auto& button = w.createObject("Btn", &canvas);
  auto& label = w.createObject("Label", &button);
  record(button, log, "btn");
  record(label, log, "label");
  int steps = 0;
  w.routines().start(label, Forever(steps));
  w.eventSystem().setSelected(&label);
  // The click handler destroys its own button, as a choice button does.
  button.addButton().addListener([&] {
    // destroy must leave the button and this running listener in memory until the frame ends,
    // because the handler goes on after the call.
    w.destroy(button);
    log.push_back("clicked");
  });
  t.frame();
  log.clear();
  const int stepsBefore = steps;

  button.button()->click();
  // "clicked" comes last, which shows that destroy calls onDisable for the button and its child
  // before it returns.
  EXPECT_EQ(log, (Log{"btn.disable", "label.disable", "clicked"}));
  EXPECT_TRUE(button.destroyed());
  EXPECT_FALSE(button.activeSelf());
  // The selected object was the label, so destroying the button also clears a selection further
  // down its subtree.
  EXPECT_EQ(w.eventSystem().selected(), nullptr);
  EXPECT_EQ(w.routines().running(), 0u);
  button.setActive(true);  // Stays hidden until it is freed.
  EXPECT_FALSE(button.activeSelf());
  // The button is still linked under the canvas here; the next frame unlinks and frees it.
  EXPECT_EQ(canvas.children().size(), 1u);

  log.clear();
  t.frame();
  EXPECT_EQ(log, (Log{"btn.destroy", "label.destroy"}));
  EXPECT_TRUE(canvas.children().empty());
  // The routine ended with its owner, the label, so this frame did not resume it.
  EXPECT_EQ(steps, stepsBefore);
}

TEST(Scene, SetParentAndSiblingOrder) {
  kstest::TestWorld t;
  auto& w = t.world;
  auto& canvas = w.createObject("Canvas");
  auto& a = w.createObject("A", &canvas);
  auto& b = w.createObject("B", &canvas);
  auto& c = w.createObject("C", &canvas);
  auto names = [&] {
    std::string s;
    for (auto& child : canvas.children()) s += child->name();
    return s;
  };
  c.setSiblingIndex(0);
  EXPECT_EQ(names(), "CAB");
  c.setAsLastSibling();
  EXPECT_EQ(names(), "ABC");
  // An index past the end is cut down to the last place: with three children, 99 becomes 2.
  a.setSiblingIndex(99);
  EXPECT_EQ(names(), "BCA");
  EXPECT_EQ(a.siblingIndex(), 2);

  auto& loose = w.createObject("Loose");
  loose.rect.anchoredPosition = {5, 7};
  loose.setParent(&b);
  EXPECT_EQ(loose.parent(), &b);
  EXPECT_EQ(loose.rect.anchoredPosition, (plat::Vec2{5, 7}));  // Values kept, now relative to b.
  // Loose was a root until it moved under b, so only the canvas is left.
  EXPECT_EQ(w.roots().size(), 1u);

  canvas.setParent(&loose);  // Under its own subtree: refused.
  EXPECT_EQ(canvas.parent(), nullptr);
  b.setParent(nullptr);
  EXPECT_EQ(w.roots().back().get(), &b);
  // b has left the canvas and taken Loose along; the others keep their order.
  EXPECT_EQ(names(), "CA");
}

TEST(Scene, LocalPositionFollowsAnchorsAndParentPivot) {
  kstest::TestWorld t;
  auto& parent = t.world.createObject("P");
  parent.rect.sizeDelta = {200, 100};
  auto& child = t.world.createObject("C", &parent);
  child.rect.anchorMin = child.rect.anchorMax = {1, 0};  // Lower right corner of the parent.
  child.rect.anchoredPosition = {-10, 5};
  // Seen from the parent's central pivot, the anchor (1, 0) lies at (100, -50). Adding the
  // anchored position (-10, 5) gives (90, -45).
  EXPECT_EQ(child.localPosition(), (plat::Vec3{90, -45, 0}));
  child.setLocalPosition({0, 0, 3});
  // The same sum backwards: (0, 0) minus the anchor's (100, -50) is (-100, 50). The third number
  // goes to rect.z.
  EXPECT_EQ(child.rect.anchoredPosition, (plat::Vec2{-100, 50}));
  EXPECT_EQ(child.rect.z, 3);

  auto& stretched = t.world.createObject("S", &parent);
  stretched.rect.anchorMin = {0, 0};
  stretched.rect.anchorMax = {1, 1};
  stretched.rect.sizeDelta = {-20, 0};
  // When the anchors lie apart, sizeDelta is added to the span between them: 200 - 20 = 180 wide
  // and 100 + 0 = 100 high.
  EXPECT_EQ(stretched.rectSize(), (plat::Vec2{180, 100}));
}

TEST(Scene, CanvasScalerMapsScreenToCanvasUnits) {
  struct Case {
    int w, h;
    plat::Vec2 reference;
    float match;
    plat::Vec2 canvas;
  };
  // The screen is divided by a scale: the width ratio at match 0, the height ratio at match 1. In
  // the last case the ratios are 768 / 768 = 1 and 2044 / 1022 = 2, and match 0.5 takes their
  // geometric mean, about 1.4142. That gives 768 / 1.4142 = 543.06 and 2044 / 1.4142 = 1445.33.
  const Case cases[] = {
      {1080, 1920, {754, 1148}, 0, {754, 1340.44f}},  // Width matched.
      {1536, 2048, {768, 1022}, 1, {766.5f, 1022}},   // Height matched.
      {768, 2044, {768, 1022}, 0.5f, {543.06f, 1445.33f}},
  };
  for (const Case& c : cases) {
    kstest::TestWorld t;
    t.input.screenWidth = c.w;
    t.input.screenHeight = c.h;
    auto& canvas = t.world.createObject("Canvas");
    canvas.addCanvasScaler() = {c.reference, c.match};
    t.frame();
    const plat::Vec2 size = t.world.canvasSize();
    EXPECT_NEAR(size.x, c.canvas.x, 0.05f) << c.w << "x" << c.h;
    EXPECT_NEAR(size.y, c.canvas.y, 0.05f) << c.w << "x" << c.h;
    EXPECT_EQ(canvas.rectSize(), size);
    // Screen positions count from a corner and canvas positions from the centre, so the far corner
    // (w, h) lands at half the canvas size.
    const plat::Vec2 corner =
        t.world.screenToCanvas({static_cast<float>(c.w), static_cast<float>(c.h)});
    EXPECT_NEAR(corner.x, size.x / 2, 0.05f);
    EXPECT_NEAR(corner.y, size.y / 2, 0.05f);
  }
}

TEST(Scene, CanvasRectAppliesPivotScaleAndParents) {
  kstest::TestWorld t;
  t.input.screenWidth = 768;
  t.input.screenHeight = 1022;
  auto& canvas = t.world.createObject("Canvas");
  canvas.addCanvasScaler() = {{768, 1022}, 1};
  auto& panel = t.world.createObject("Panel", &canvas);
  panel.rect.anchoredPosition = {100, 0};
  panel.rect.scale = {2, 2, 1};
  auto& button = t.world.createObject("Btn", &panel);
  button.rect.pivot = {0, 0};
  button.rect.sizeDelta = {50, 20};
  button.rect.anchoredPosition = {10, 10};
  t.frame();
  // With pivot (0, 0) the button's position is its lower left corner. The panel's scale doubles
  // offset and size: x runs from 100 + 2 * 10 = 120 to 120 + 2 * 50 = 220, y from 2 * 10 = 20 to
  // 20 + 2 * 20 = 60.
  auto [lo, hi] = t.world.canvasRect(button);
  EXPECT_EQ(lo, (plat::Vec2{120, 20}));
  EXPECT_EQ(hi, (plat::Vec2{220, 60}));
}

TEST(Scene, FocusReachesEveryRootAndTheWorldsEndDisablesThenDestroys) {
  Log log;
  {
    kstest::TestWorld t;
    auto& keep = t.world.createObject("Keep");
    record(keep, log, "keep");
    t.world.dontDestroyOnLoad(keep);
    record(t.world.createObject("A"), log, "a");
    t.frame();
    log.clear();
    t.world.setFocus(false);
    // Scene roots are told before persistent ones, although "Keep" was made first.
    EXPECT_EQ(log, (Log{"a.blur", "keep.blur"}));
    log.clear();
  }
  // The inner scope has ended the world. One object is disabled and destroyed before the next one
  // is touched, scene roots first again.
  EXPECT_EQ(log, (Log{"a.disable", "a.destroy", "keep.disable", "keep.destroy"}));
}

plat::Routine CountFrames(int& steps, float waitSeconds) {
  ++steps;
  co_await plat::NextFrame{};
  ++steps;
  co_await plat::Seconds{waitSeconds};
  ++steps;
}

TEST(Routines, FirstStepRunsAtStartThenOncePerFrameAndWaitsSeconds) {
  kstest::TestWorld t;
  auto& owner = t.world.createObject("Owner");
  int steps = 0;
  t.world.routines().start(owner, CountFrames(steps, 0.05f));
  EXPECT_EQ(steps, 1);
  t.frame(0.02f);
  EXPECT_EQ(steps, 2);
  t.frame(0.02f);
  t.frame(0.02f);
  // Only 0.04 s of the 0.05 s wait have passed; the next frame brings it to 0.06 s and ends the
  // routine.
  EXPECT_EQ(steps, 2);
  t.frame(0.02f);
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(t.world.routines().running(), 0u);
}

}  // namespace

namespace {

plat::Routine StepsAfter(float seconds, int& steps) {
  ++steps;
  co_await plat::Seconds{seconds};
  ++steps;
}

// A number as the first parameter once became the routine's initial wait.
TEST(Routines, ANumberAsFirstParameterIsNoInitialWait) {
  kstest::TestWorld t;
  int steps = 0;
  t.world.routines().start(t.world.createObject("Owner"), StepsAfter(0.03f, steps));
  // The first step runs inside start. If 0.03 were taken as a wait before it, steps would still be
  // 0 here.
  EXPECT_EQ(steps, 1);
  t.frame(0.02f);
  t.frame(0.02f);
  // Two frames make 0.04 s, enough for the 0.03 s wait inside the routine, so the second step has
  // run.
  EXPECT_EQ(steps, 2);
}

}  // namespace
