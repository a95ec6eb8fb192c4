// The making viewer offscreen at 1080 × 1920: one frame of a pinch, the tall SVG picture's scale
// changing every frame, game step and drawing included; and the frames once the fingers lift.
#include <benchmark/benchmark.h>

#include <memory>

#include "persist/Save.h"
#include "platform/Backend.h"
#include "platform/sdl/SdlBackend.h"
#include "scene/MoveMaking.h"
#include "tests/common/GameWorld.h"

namespace {

struct ViewerScreen : kstest::GameWorld {
  std::unique_ptr<plat::Backend>& backend = context.backend;

  ViewerScreen() {
    resources.mount(KS_ASSETS_DIR);
    Save::Create(*store).ExecScn = 1;
    plat::BackendOptions options;
    options.headless = true;
    options.screenWidth = 1080;
    options.screenHeight = 1920;
    backend = plat::createSdlBackend(options);
    backend->pollInput(input);
    world.loadSceneNow("ShowMaking");
    // Past the guide: only the picture and the back button are on screen.
    for (int i = 0; i < 300; ++i) Frame();
  }
  void Frame() {
    world.runFrame(1.0f / 60, input);
    backend->render(world);
  }
  /// Two fingers on a horizontal line, `apart` pixels apart.
  void Fingers(plat::TouchPhase phase, float apart) {
    input.touches.clear();
    for (int f = 0; f < 2; ++f) {
      plat::Touch touch;
      touch.fingerId = f;
      touch.phase = phase;
      touch.position = {540 + (f ? apart / 2 : -apart / 2), 960};
      input.touches.push_back(touch);
    }
  }
};

void BM_ViewerPinchFrame(benchmark::State& state) {
  ViewerScreen screen;
  screen.Fingers(plat::TouchPhase::Began, 200);
  screen.Frame();
  float apart = 200;
  float step = 3;
  for (auto _ : state) {
    // Out to twice the distance and back: the zoom runs over its whole range.
    apart += step;
    if (apart >= 400 || apart <= 200) step = -step;
    screen.Fingers(plat::TouchPhase::Moved, apart);
    screen.Frame();
  }
  state.counters["scale"] =
      screen.world.find(MoveMaking::ObjectName)->behaviour<MoveMaking>()->Scale;
}
BENCHMARK(BM_ViewerPinchFrame)->Unit(benchmark::kMillisecond);

// The frames after the fingers lift at a zoom not drawn before: the picture is rasterised once
// at the size it now has, in place of the stand-in.
void BM_ViewerSettleFrame(benchmark::State& state) {
  ViewerScreen screen;
  float apart = 200;
  for (auto _ : state) {
    state.PauseTiming();
    screen.Fingers(plat::TouchPhase::Began, 200);
    screen.Frame();
    apart += 7;  // a new zoom every time
    screen.Fingers(plat::TouchPhase::Moved, apart);
    screen.Frame();
    screen.input.touches.clear();
    state.ResumeTiming();
    screen.Frame();
    screen.Frame();
  }
}
BENCHMARK(BM_ViewerSettleFrame)->Unit(benchmark::kMillisecond)->Iterations(12);

}  // namespace
