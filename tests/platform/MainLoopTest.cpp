#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "TestWorld.h"
#include "platform/Backend.h"
#include "platform/HttpClient.h"
#include "platform/MainLoop.h"
#include "platform/Tween.h"
#include "tests/common/RawHttpServer.h"

namespace {

// A backend that records what the loop asks of it; focus follows a script of frames.
class FakeBackend : public plat::Backend {
 public:
  std::vector<std::string> shots;
  std::vector<float> waits;
  int polls = 0;
  int closeAtPoll = -1;
  int blurFromPoll = -1;

  /// Whether the primary pointer is held down in every frame (still: no event comes).
  bool holding = false;

  bool pollInput(plat::InputSnapshot& input) override {
    input.pointerHeld = holding;
    return ++polls != closeAtPoll;
  }
  bool render(const plat::World&) override { return true; }
  int failingShot = -1;  ///< The index of the screenshot that cannot be written.

  bool screenshot(const plat::World&, const std::string& path) override {
    shots.push_back(path);
    return static_cast<int>(shots.size()) - 1 != failingShot;
  }
  void waitForEvents(float seconds) override { waits.push_back(seconds); }
  void wake() override {}
  bool focused() const override { return blurFromPoll < 0 || polls < blurFromPoll; }
  bool openUrl(const std::string&) override { return false; }
};

// Busy for a number of frames, and sums the frame times it was given.
class Worker : public plat::Behaviour {
 public:
  int busyFrames = 0;
  int quitAtFrame = -1;
  int frames = 0;
  float seconds = 0;
  std::vector<bool> focus;
  void update(float dt) override {
    seconds += dt;
    if (++frames == quitAtFrame) world().quit();
  }
  bool idle() const override { return frames >= busyFrames; }
  void onFocus(bool focused) override { focus.push_back(focused); }
};

// Fixed 0.02 s frames; no frame limit when `frames` is 0.
plat::LoopOptions fixed(std::uint64_t frames = 0, bool untilIdle = false) {
  plat::LoopOptions o;
  o.fixedDt = 0.02f;
  if (frames) o.maxFrames = frames;
  o.untilIdle = untilIdle;
  return o;
}

struct LoopWorld : kstest::TestWorld {
  FakeBackend backend;
  Worker& worker =
      static_cast<Worker&>(world.createObject("W").addBehaviour(std::make_unique<Worker>()));
  plat::LoopResult run(plat::LoopOptions options) {
    return plat::MainLoop(world, backend, std::move(options)).run();
  }
};

// Each signal runs in a child of its own: a signal, once caught, ends every later loop.
TEST(MainLoop, CtrlCTerminationAndAClosedTerminalEndTheLoopAsAClosedWindowDoes) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          plat::endLoopsOnSignals();
          LoopWorld t;
          t.worker.busyFrames = 1000;
          plat::MainLoop loop(t.world, t.backend, fixed(100));
          bool ended = false;
          for (int frame = 0; frame < 100 && !ended; ++frame) {
            if (frame == 3) std::raise(signal);
            ended = !loop.step();
          }
          std::exit(ended && loop.result().end == plat::LoopEnd::Signal ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << "signal " << signal;
  }
}

TEST(MainLoop, EndsOnFramesIdleQuitOrAClosedWindow) {
  {
    LoopWorld t;
    auto r = t.run(fixed(5));
    EXPECT_EQ(r.end, plat::LoopEnd::Frames);
    EXPECT_EQ(r.frames, 5u);
    EXPECT_FLOAT_EQ(t.worker.seconds, 0.1f);
  }
  {
    LoopWorld t;
    t.worker.busyFrames = 3;
    auto r = t.run(fixed(100, true));
    EXPECT_EQ(r.end, plat::LoopEnd::Idle);
    EXPECT_EQ(r.frames, 3u);
  }
  {
    // A pointer held down is input under way: the run waits for its release.
    LoopWorld t;
    t.worker.busyFrames = 3;
    plat::MainLoop loop(t.world, t.backend, fixed(100, true));
    loop.setInputSource(
        [&t](plat::InputSnapshot& input) { input.pointerHeld = t.backend.polls < 6; });
    EXPECT_EQ(loop.run().frames, 6u);
  }
  {
    LoopWorld t;
    t.worker.quitAtFrame = 4;
    EXPECT_EQ(t.run(fixed()).end, plat::LoopEnd::Quit);
    EXPECT_EQ(t.worker.frames, 4);
  }
  {
    LoopWorld t;
    t.backend.closeAtPoll = 3;
    auto r = t.run(fixed());
    EXPECT_EQ(r.end, plat::LoopEnd::WindowClosed);
    EXPECT_EQ(r.frames, 2u);
  }
}

plat::Routine Wait(float seconds) { co_await plat::Seconds{seconds}; }

TEST(MainLoop, IdleWaitsForRoutinesTweensAndFreshlyLoadedBehaviours) {
  LoopWorld t;
  t.world.routines().start(t.worker.owner(), Wait(0.09f));
  auto r = t.run(fixed(100, true));
  EXPECT_EQ(r.frames, 5u);

  auto tween = t.world.tweens().anchoredX(t.worker.owner(), 10, 0.2f);
  EXPECT_FALSE(t.world.idle());
  t.world.tweens().kill(tween);
  EXPECT_TRUE(t.world.idle());
  t.world.createObject("Late").addBehaviour(std::make_unique<Worker>());
  EXPECT_FALSE(t.world.idle());  // Not started yet: its work is all ahead of it.
  t.frame();
  EXPECT_TRUE(t.world.idle());
}

TEST(MainLoop, ScreenshotsFocusAndSleepingWhenWindowed) {
  LoopWorld t;
  t.backend.blurFromPoll = 3;
  plat::LoopOptions options = fixed(4);
  options.windowed = true;
  options.screenshotAtExit = "end.png";
  options.screenshotEvery = 2;
  options.screenshotDir = (t.folder.path / "shots").string();
  t.run(options);
  EXPECT_EQ(t.backend.shots, (std::vector<std::string>{
                                 (t.folder.path / "shots/frame_000002.png").string(),
                                 (t.folder.path / "shots/frame_000004.png").string(), "end.png"}));
  EXPECT_EQ(t.worker.focus, (std::vector<bool>{false}));
  ASSERT_EQ(t.backend.waits.size(), 3u);  // Not after the last frame.
  EXPECT_EQ(t.backend.waits[0], 0.5f);    // Idle: sleep until input comes.
}

TEST(MainLoop, OnlyAFixedFrameTimeWithoutAWindowRunsUnpaced) {
  // Options, whether an input source feeds the loop, and the pointer: none, held still by the
  // backend, or held by the input source; the worker is busy in the first of four frames, then
  // idle.
  enum class Held { No, ByBackend, BySource };
  struct Case {
    bool fixedDt, windowed, fed;
    Held held;
    std::vector<float> waits;  // 0 stands for a paced wait: the rest of a frame at most.
    bool wakeable = false;
  };
  const Case cases[] = {
      {true, false, false, Held::No, {}},
      {false, false, false, Held::No, {0, 0.5f, 0.5f}},
      {false, true, false, Held::No, {0, 0.5f, 0.5f}},
      {true, true, false, Held::No, {0, 0.5f, 0.5f}},
      // An input source that keeps nothing busy is no reason to wake: while scripted input or
      // the bot means to act, it is busy itself.
      {false, false, true, Held::No, {0, 0.5f, 0.5f}},
      // A pointer held still may be timed: its frames keep their pace.
      {false, true, false, Held::ByBackend, {0, 0, 0}},
      {false, false, true, Held::BySource, {0, 0, 0}},
      {true, false, true, Held::BySource, {}},
      // A run that something outside may wake (a file watch) sleeps while idle, and only then.
      {true, false, false, Held::No, {0.5f, 0.5f}, true},
      {true, false, true, Held::BySource, {}, true},
  };
  for (const Case& c : cases) {
    LoopWorld t;
    t.worker.busyFrames = 2;
    t.backend.holding = c.held == Held::ByBackend;
    plat::LoopOptions options = fixed(4);
    if (!c.fixedDt) options.fixedDt.reset();
    options.windowed = c.windowed;
    options.wakeable = c.wakeable;
    plat::MainLoop loop(t.world, t.backend, options);
    if (c.fed)
      loop.setInputSource([&c](plat::InputSnapshot& input) {
        if (c.held == Held::BySource) input.touches = {plat::Touch{}};
      });
    loop.run();
    const std::string label = std::to_string(c.fixedDt) + std::to_string(c.windowed) +
                              std::to_string(c.fed) + std::to_string(static_cast<int>(c.held)) +
                              std::to_string(c.wakeable);
    ASSERT_EQ(t.backend.waits.size(), c.waits.size()) << label;
    for (std::size_t i = 0; i < c.waits.size(); ++i) {
      if (c.waits[i] > 0) EXPECT_EQ(t.backend.waits[i], c.waits[i]) << label << " " << i;
      else EXPECT_LE(t.backend.waits[i], 0.02f) << label << " " << i;
    }
  }
}

TEST(MainLoop, AScreenshotThatCannotBeWrittenEndsTheRun) {
  {
    LoopWorld t;
    t.backend.failingShot = 1;
    plat::LoopOptions options = fixed(10);
    options.screenshotEvery = 2;
    options.screenshotDir = "shots";
    options.screenshotAtExit = "end.png";
    auto r = t.run(options);
    EXPECT_EQ(r.end, plat::LoopEnd::ScreenshotFailed);
    EXPECT_TRUE(r.screenshotFailed);
    EXPECT_EQ(r.frames, 4u);
    EXPECT_EQ(t.backend.shots.size(), 2u) << "no screenshot at exit after a failed one";
  }
  {
    LoopWorld t;
    t.backend.failingShot = 0;
    plat::LoopOptions options = fixed(3);
    options.screenshotAtExit = "end.png";
    auto r = t.run(options);
    EXPECT_EQ(r.end, plat::LoopEnd::Frames);
    EXPECT_TRUE(r.screenshotFailed);
  }
}

TEST(MainLoop, AFixedStepRunKeepsToTheWallClockWhileATransferRuns) {
  // The server holds its answer: the transfer runs through every frame below.
  std::atomic<bool> release{false};
  RawHttpServer server([&](const std::string&, const RawHttpServer::Send& send) {
    while (!release && !server.stopping())
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    send(RawHttpServer::Ok("done"));
  });
  LoopWorld t;
  plat::HttpClient http;
  t.world.setHttp(&http);
  t.world.addFramePoller([&http] { http.poll(); });
  auto request = http.get(server.url("/"));
  plat::LoopOptions options = fixed(6);
  options.fixedDt = 0.05f;
  const auto start = std::chrono::steady_clock::now();
  t.run(options);
  // Six frames of 0.05 s: at least the five waits between them.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  release = true;
}

}  // namespace
