// A busy frame of the demo game drawn offscreen at 768 × 1148 with its own pictures: the room,
// two standing faces with their e and m layers, the dialogue window and the name box, and a long
// Thai line. "DemoFull" moves the background, so every frame redraws the whole screen and
// changes the text; "DemoCold" includes opening the backend and rasterising the pictures.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/Backend.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/sdl/SdlBackend.h"

namespace {

const std::string kLine =
    "เครื่องบินกระดาษลำสุดท้ายถูกดูดหายเข้าไปในท้องฟ้ายามพระอาทิตย์ตก แซงรถไฟ ข้ามเมฆ "
    "สูงขึ้นไปเรื่อย ๆ";

struct DemoScreen {
  plat::Resources resources;
  plat::World world{resources};
  std::unique_ptr<plat::Backend> backend;
  plat::Text* dialogue = nullptr;

  DemoScreen() {
    resources.mountBuiltIn();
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
    image("Bg", "lumoxImg/bg/room", {0, 0}, {768, 1148}, &canvas);
    plat::SceneObject& a = image("Face1", "lumoxImg/AstL", {-174, -62}, {420, 1024}, &canvas);
    image("Face1e", "lumoxImg/Ae2", {45, 93}, {150, 130}, &a);
    image("Face1m", "lumoxImg/Am2", {45, 93}, {150, 130}, &a);
    plat::SceneObject& b = image("Face2", "lumoxImg/BstR", {174, -62}, {420, 1024}, &canvas);
    image("Face2e", "lumoxImg/Be1", {25, 228}, {150, 130}, &b);
    image("Face2m", "lumoxImg/Bm1", {25, 228}, {150, 130}, &b);
    plat::SceneObject& window =
        image("SerifuWaku", "Common/parts/serifuWaku", {0, -341}, {450, 240}, &canvas);
    image("TalkWaku", "Common/parts/talkWaku", {-250, -216}, {184, 52}, &canvas);
    plat::SceneObject& text = world.createObject("Serifu", &window);
    text.rect.anchorMin = {0, 0};
    text.rect.anchorMax = {1, 1};
    text.rect.sizeDelta = {-46, -34};
    dialogue = &text.addText();
    dialogue->fontSize = 24;
    dialogue->color = {0.48f, 0.18f, 0.28f, 1};
    dialogue->text = kLine;
    plat::InputSnapshot input;
    backend->pollInput(input);
    world.runFrame(1.0f / 60, input);
  }
};

void DemoFull(benchmark::State& state) {
  DemoScreen screen;
  screen.backend->render(screen.world);
  plat::SceneObject* bg = screen.world.find("Bg");
  bool moved = false;
  for (auto _ : state) {
    screen.dialogue->text = moved ? kLine : kLine.substr(0, kLine.size() - 3);
    bg->rect.anchoredPosition.y = moved ? 1.0f : 0.0f;
    moved = !moved;
    benchmark::DoNotOptimize(screen.backend->render(screen.world));
  }
}
BENCHMARK(DemoFull)->Unit(benchmark::kMillisecond);

void DemoCold(benchmark::State& state) {
  for (auto _ : state) {
    DemoScreen screen;
    benchmark::DoNotOptimize(screen.backend->render(screen.world));
  }
}
BENCHMARK(DemoCold)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
