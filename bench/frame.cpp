// One headless frame of a 50-object layout on the null backend: quiet, with a press and release
// on a button, and with tweens and a looping animator running. "allocs" counts heap allocations
// per frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/Backend.h"
#include "platform/Layout.h"
#include "platform/Resources.h"
#include "platform/Tween.h"
#include "platform/World.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

// Counting replacements of the global allocation functions; GCC takes the replaced pair for a
// mismatch when it inlines them into static initialisers.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// A canvas with 8 panels, each with an image, a button holding a text, and three more images.
std::string fiftyObjects() {
  std::string panels;
  for (int i = 0; i < 8; ++i) {
    if (i) panels += ",";
    panels += R"({"name": "Panel)" + std::to_string(i) + R"(", "rect": {"pos": [0, )" +
              std::to_string(i * 120 - 420) +
              R"(], "size": [700, 100]}, "image": {"color": "#000000A0"}, "children": [
        {"name": "Btn", "rect": {"size": [200, 80]}, "image": {}, "button": true,
         "children": [{"name": "Text", "text": {"text": "<b>Choice</b>"}}]},
        {"name": "A", "rect": {"pos": [-300, 0]}, "image": {}}, {"name": "B", "rect": {"pos": [200, 0]}, "image": {}},
        {"name": "C", "rect": {"pos": [300, 0]}, "image": {}}]})";
  }
  return R"({"name": "Bench", "children": [{"name": "Canvas", "canvasScaler": {}, "children": [)" +
         panels + "]}]}";
}

struct Fixture {
  plat::Resources resources;
  plat::World world{resources};
  std::unique_ptr<plat::Backend> backend = plat::createNullBackend({});
  plat::InputSnapshot input;

  Fixture() {
    auto parsed = plat::parseLayout(fiftyObjects(), "bench.json");
    for (const auto& root : std::get<plat::Template>(parsed).children) world.instantiate(root, {});
    frame();
  }
  /// One frame; `adjust` changes the input after the backend folded it (a press, say).
  void frame(void (*adjust)(Fixture&) = nullptr) {
    backend->pollInput(input);
    if (adjust) adjust(*this);
    world.runFrame(1.0f / 60, input);
  }
};

void run(benchmark::State& state, Fixture& f, void (*beforeFrame)(Fixture&)) {
  for (int i = 0; i < 10; ++i) f.frame();  // Warm caches and vectors up.
  const long before = g_allocations;
  for (auto _ : state) f.frame(beforeFrame);
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(g_allocations - before),
                                                benchmark::Counter::kAvgIterations);
}

void BM_QuietFrame(benchmark::State& state) {
  Fixture f;
  run(state, f, nullptr);
}
BENCHMARK(BM_QuietFrame);

void BM_FrameWithPressAndRelease(benchmark::State& state) {
  Fixture f;
  static int clicks = 0;
  f.world.find("Panel3/Btn")->button()->addListener([] { ++clicks; });
  run(state, f, [](Fixture& fx) {
    fx.input.pointerPosition = {384, 574 - 60};
    fx.input.pointerDown = fx.input.pointerUp = true;
  });
  if (clicks == 0) state.SkipWithError("the press missed the button");
}
BENCHMARK(BM_FrameWithPressAndRelease);

void BM_FrameWithTenTweens(benchmark::State& state) {
  Fixture f;
  run(state, f, [](Fixture& fx) {
    if (fx.world.tweens().running() > 0) return;
    for (int i = 0; i < 8; ++i)
      fx.world.tweens().anchoredX(*fx.world.find("Panel" + std::to_string(i)), 100, 0.5f);
    fx.world.tweens().jump(*fx.world.find("Panel0/A"), {10, 0, 0}, 25, 1, 0.5f);
    fx.world.tweens().path(*fx.world.find("Panel1/A"), {{{100, 0, 0}, {100, 100, 0}, {0, 120, 0}}},
                           0.5f);
  });
}
BENCHMARK(BM_FrameWithTenTweens);

}  // namespace
