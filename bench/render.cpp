// One frame of a busy game screen drawn offscreen at 768 × 1148: a full-screen background, three
// faces and a dialogue window with 80 characters of Japanese text. "Full" draws the whole screen
// (the background moves) with a new dialogue text; "Changed" changes only the dialogue by one
// character (what a stage tick does); "Unchanged" asks again with nothing changed; "Cold"
// includes opening the backend, rasterising the pictures and opening the fonts.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/Backend.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/TextLayout.h"

namespace {

const std::string kDataDir =
    (std::filesystem::path(__FILE__).parent_path() / ".." / "tests" / "data" / "render").string();

// The first `count` characters of a Japanese passage.
std::string japanese(size_t count) {
  const std::u32string passage =
      U"吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした"
      U"所でニャーニャー泣いていた事だけは記憶している。吾輩はここで始めて人間というものを見た。"
      U"しかもあとで聞くとそれは書生という人間中で一番獰悪な種族であったそうだ。";
  return plat::encodeUtf8(passage.substr(0, count));
}

struct BusyScreen {
  plat::Resources resources;
  plat::World world{resources};
  std::unique_ptr<plat::Backend> backend;
  plat::Text* dialogue = nullptr;
  std::string full = japanese(80), shorter = japanese(79);

  BusyScreen() {
    resources.mount(kDataDir);
    plat::BackendOptions options;
    options.headless = true;
    backend = plat::createSdlBackend(options);
    plat::SceneObject& canvas = world.createObject("Canvas");
    canvas.addCanvasScaler().referenceResolution = {768, 1148};
    auto image = [&](const char* name, const char* picture, plat::Vec2 pos, plat::Vec2 size,
                     plat::SceneObject* parent) -> plat::SceneObject& {
      plat::SceneObject& o = world.createObject(name, parent);
      o.rect.anchoredPosition = pos;
      o.rect.sizeDelta = size;
      o.addImage().picture = picture;
      return o;
    };
    image("Bg", "pictures/bg", {0, 0}, {768, 1148}, &canvas);
    image("Face1", "pictures/face", {-230, -100}, {300, 500}, &canvas);
    image("Face2", "pictures/face", {0, -80}, {300, 500}, &canvas);
    image("Face3", "pictures/face", {230, -100}, {300, 500}, &canvas);
    plat::SceneObject& window = image("TxtWin", "pictures/window", {0, -400}, {720, 300}, &canvas);
    plat::SceneObject& text = world.createObject("Txt", &window);
    text.rect.anchorMin = {0, 0};
    text.rect.anchorMax = {1, 1};
    text.rect.sizeDelta = {-60, -60};
    dialogue = &text.addText();
    dialogue->fontSize = 30;
    dialogue->color = {0.1f, 0.1f, 0.1f, 1};
    dialogue->text = full;
    plat::InputSnapshot input;
    backend->pollInput(input);
    world.runFrame(1.0f / 60, input);
  }
};

void Full(benchmark::State& state) {
  BusyScreen screen;
  screen.backend->render(screen.world);
  plat::SceneObject* bg = screen.world.find("Bg");
  bool longer = false;
  for (auto _ : state) {
    screen.dialogue->text = longer ? screen.full : screen.shorter;
    bg->rect.anchoredPosition.y = longer ? 1.0f : 0.0f;
    longer = !longer;
    benchmark::DoNotOptimize(screen.backend->render(screen.world));
  }
}
BENCHMARK(Full)->Unit(benchmark::kMillisecond);

void Changed(benchmark::State& state) {
  BusyScreen screen;
  screen.backend->render(screen.world);
  bool longer = false;
  for (auto _ : state) {
    screen.dialogue->text = longer ? screen.full : screen.shorter;
    longer = !longer;
    benchmark::DoNotOptimize(screen.backend->render(screen.world));
  }
}
BENCHMARK(Changed)->Unit(benchmark::kMillisecond);

void Unchanged(benchmark::State& state) {
  BusyScreen screen;
  screen.backend->render(screen.world);
  for (auto _ : state) benchmark::DoNotOptimize(screen.backend->render(screen.world));
}
BENCHMARK(Unchanged)->Unit(benchmark::kMicrosecond);

void Cold(benchmark::State& state) {
  for (auto _ : state) {
    BusyScreen screen;
    benchmark::DoNotOptimize(screen.backend->render(screen.world));
  }
}
BENCHMARK(Cold)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
