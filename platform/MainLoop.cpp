#include "platform/MainLoop.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/Backend.h"
#include "platform/HttpClient.h"
#include "platform/Sound.h"
#include "platform/World.h"

namespace plat {
namespace {

constexpr float kMaxClockFrame = 1.0f / 3;  // A stall (debugger, dragged window) is not a leap.
constexpr float kPacedFrame = 1.0f / 60;
constexpr float kIdleSleep = 0.5f;  // While idle a window wakes on input or at this pace.

volatile std::sig_atomic_t g_signalled = 0;

extern "C" void onEndSignal(int) { g_signalled = 1; }

// A pointer held down is input under way, even held still: a press may be timed (a long press
// counts stage ticks), so its frames keep their pace, and a run that ends when idle waits for
// the release.
bool anyPointerHeld(const InputSnapshot& input) {
  return input.pointerHeld || input.rightHeld ||
         std::any_of(input.touches.begin(), input.touches.end(), [](const Touch& t) {
           return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
         });
}

std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void endLoopsOnSignals() {
  struct sigaction action {};
  action.sa_handler = onEndSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

MainLoop::MainLoop(World& world, Backend& backend, LoopOptions options)
    : world_(world), backend_(backend), options_(std::move(options)) {}

float MainLoop::frameSeconds() {
  if (options_.fixedDt) return *options_.fixedDt;
  const std::int64_t now = nowNs();
  const float dt = clockStarted_ ? static_cast<float>(now - lastNs_) * 1e-9f : kPacedFrame;
  clockStarted_ = true;
  lastNs_ = now;
  return std::min(dt, kMaxClockFrame);
}

bool MainLoop::screenshots() {
  if (options_.screenshotEvery == 0 || result_.frames % options_.screenshotEvery != 0) return true;
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06llu.png",
                static_cast<unsigned long long>(result_.frames));
  return backend_.screenshot(world_,
                             (std::filesystem::path(options_.screenshotDir) / name).string());
}

void MainLoop::pace(std::int64_t frameStartedNs, bool idle) {
  if (options_.pacedByHost) return;
  const float frame = options_.fixedDt.value_or(kPacedFrame);
  const float spent = static_cast<float>(nowNs() - frameStartedNs) * 1e-9f;
  // A fixed frame time without a window is a reproducible run: as fast as it can go (idle, one
  // that something outside may wake waits for it, as the frames would change nothing). Only the
  // network runs on the wall clock: while a transfer is under way, such a run may not outpace
  // it, or its timeouts (a stall watch counting frame time) would come early.
  if (options_.fixedDt && !options_.windowed) {
    if (idle && options_.wakeable) backend_.waitForEvents(kIdleSleep);
    else if (world_.http() && world_.http()->running() > 0)
      std::this_thread::sleep_for(std::chrono::duration<float>(std::max(0.0f, frame - spent)));
    return;
  }
  // Keep a steady pace; with nothing to do, wait for the player instead of spinning. Scripted
  // input and the bot send no event that would end the wait: while they mean to act they keep
  // the world busy themselves.
  backend_.waitForEvents(idle ? kIdleSleep : std::max(0.0f, frame - spent));
}

bool MainLoop::step() {
  if (g_signalled) {
    result_.end = LoopEnd::Signal;
    return false;
  }
  const std::int64_t started = nowNs();
  if (!backend_.pollInput(input_)) {
    result_.end = LoopEnd::WindowClosed;
    return false;
  }
  if (inputSource_) inputSource_(input_);
  if (backend_.focused() != focused_) {
    focused_ = !focused_;
    world_.setFocus(focused_);
  }
  world_.runFrame(frameSeconds(), input_);
  ++result_.frames;
  backend_.render(world_);
  if (!screenshots()) {
    result_.end = LoopEnd::ScreenshotFailed;
    result_.screenshotFailed = true;
    return false;
  }

  if (world_.quitRequested()) {
    result_.end = LoopEnd::Quit;
    return false;
  }
  if (options_.maxFrames && result_.frames >= *options_.maxFrames) {
    result_.end = LoopEnd::Frames;
    return false;
  }
  const bool idle = world_.idle() && !anyPointerHeld(input_);
  if (options_.untilIdle && idle) {
    result_.end = LoopEnd::Idle;
    return false;
  }
  pace(started, idle);
  return true;
}

LoopResult MainLoop::run() {
  while (step()) {
  }
  return finish();
}

LoopResult MainLoop::finish() {
  if (!options_.screenshotAtExit.empty() && !result_.screenshotFailed &&
      !backend_.screenshot(world_, options_.screenshotAtExit))
    result_.screenshotFailed = true;
  world_.sound().stopAll();
  return result_;
}

}  // namespace plat
