#include "platform/MainLoop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/Backend.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/World.h"

namespace plat {
namespace {

constexpr float kMaxClockFrame = 1.0f / 3;  // A stall (debugger, dragged window) is not a leap.
constexpr float kPacedFrame = 1.0f / 60;
constexpr float kIdleSleep = 0.5f;  // While idle a window wakes on input or at this pace.

std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

MainLoop::MainLoop(World& world, Backend& backend, LoopOptions options)
    : world_(world), backend_(backend), options_(std::move(options)) {
  if (options_.screenshotEvery > 0) {
    std::error_code ec;
    std::filesystem::create_directories(options_.screenshotDir, ec);
    if (ec)
      logError("screenshots: cannot create \"" + options_.screenshotDir + "\": " + ec.message());
  }
}

float MainLoop::frameSeconds() {
  if (options_.fixedDt) return *options_.fixedDt;
  const std::int64_t now = nowNs();
  const float dt = clockStarted_ ? static_cast<float>(now - lastNs_) * 1e-9f : kPacedFrame;
  clockStarted_ = true;
  lastNs_ = now;
  return std::min(dt, kMaxClockFrame);
}

void MainLoop::screenshots() {
  if (options_.screenshotEvery == 0 || result_.frames % options_.screenshotEvery != 0) return;
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06llu.png",
                static_cast<unsigned long long>(result_.frames));
  backend_.screenshot(world_, (std::filesystem::path(options_.screenshotDir) / name).string());
}

bool MainLoop::step() {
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
  screenshots();

  if (world_.quitRequested()) {
    result_.end = LoopEnd::Quit;
    return false;
  }
  if (options_.maxFrames && result_.frames >= *options_.maxFrames) {
    result_.end = LoopEnd::Frames;
    return false;
  }
  const bool idle = world_.idle();
  if (options_.untilIdle && idle) {
    result_.end = LoopEnd::Idle;
    return false;
  }
  const float spent = static_cast<float>(nowNs() - started) * 1e-9f;
  if (options_.windowed) {
    // Keep a steady pace; with nothing to do, wait for the player instead of spinning.
    const float frame = options_.fixedDt.value_or(kPacedFrame);
    backend_.waitForEvents(idle ? kIdleSleep : std::max(0.0f, frame - spent));
  } else if (options_.fixedDt && world_.http() && world_.http()->running() > 0) {
    // The network runs on the wall clock: while a transfer is under way, a fixed-step run may not
    // outpace it, or its timeouts (a stall watch counting frame time) would come early.
    std::this_thread::sleep_for(
        std::chrono::duration<float>(std::max(0.0f, *options_.fixedDt - spent)));
  }
  return true;
}

LoopResult MainLoop::run() {
  while (step()) {
  }
  if (!options_.screenshotAtExit.empty()) backend_.screenshot(world_, options_.screenshotAtExit);
  return result_;
}

}  // namespace plat
