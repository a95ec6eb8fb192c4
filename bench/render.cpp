// One frame of a busy game screen drawn offscreen at 768 × 1148: a full-screen background, three
// faces and a dialogue window with 80 characters of Japanese text ("test"), or the demo game's
// room with two faces and their layers, the name box and a long Thai line ("demo"). "Full" draws
// the whole screen (the background moves) with a new dialogue text; "Changed" changes only the
// dialogue by one character (what a stage tick does); "Unchanged" asks again with nothing changed;
// "Cold" includes opening the backend, rasterising the pictures and opening the fonts.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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

// What a busy screen shows: pictures (a parent's index, or -1 for the canvas), the dialogue
// window's index and its text.
struct Layout {
  struct Picture {
    const char* name;
    const char* picture;
    plat::Vec2 pos, size;
    int parent = -1;
  };
  bool builtIn;  ///< The demo game's own resources, else the test pictures.
  std::vector<Picture> pictures;
  int window;
  float fontSize;
  std::string text, shorter;
};

const Layout kTestScreen{false,
                         {{"Bg", "pictures/bg", {0, 0}, {768, 1148}},
                          {"Face1", "pictures/face", {-230, -100}, {300, 500}},
                          {"Face2", "pictures/face", {0, -80}, {300, 500}},
                          {"Face3", "pictures/face", {230, -100}, {300, 500}},
                          {"TxtWin", "pictures/window", {0, -400}, {720, 300}}},
                         4,
                         30,
                         japanese(80),
                         japanese(79)};

// The demo game: the room, two standing faces with their e and m layers, the dialogue window, the
// name box and a long Thai line.
const std::string kThai =
    "เครื่องบินกระดาษลำสุดท้ายถูกดูดหายเข้าไปในท้องฟ้ายามพระอาทิตย์ตก แซงรถไฟ ข้ามเมฆ "
    "สูงขึ้นไปเรื่อย ๆ";
const Layout kDemoScreen{true,
                         {{"Bg", "lumoxImg/bg/room", {0, 0}, {768, 1148}},
                          {"Face1", "lumoxImg/AstL", {-174, -62}, {420, 1024}},
                          {"Face1e", "lumoxImg/Ae2", {45, 93}, {150, 130}, 1},
                          {"Face1m", "lumoxImg/Am2", {45, 93}, {150, 130}, 1},
                          {"Face2", "lumoxImg/BstR", {174, -62}, {420, 1024}},
                          {"Face2e", "lumoxImg/Be1", {25, 228}, {150, 130}, 4},
                          {"Face2m", "lumoxImg/Bm1", {25, 228}, {150, 130}, 4},
                          {"TalkWaku", "Common/parts/talkWaku", {-250, -216}, {184, 52}},
                          {"SerifuWaku", "Common/parts/serifuWaku", {0, -341}, {450, 240}}},
                         8,
                         24,
                         kThai,
                         kThai.substr(0, kThai.size() - 3)};

struct BusyScreen {
  const Layout& layout;
  plat::Resources resources;
  plat::World world{resources};
  std::unique_ptr<plat::Backend> backend;
  plat::Text* dialogue = nullptr;

  explicit BusyScreen(const Layout& l) : layout(l) {
    if (layout.builtIn) resources.mountBuiltIn();
    else resources.mount(kDataDir);
    plat::BackendOptions options;
    options.headless = true;
    backend = plat::createSdlBackend(options);
    plat::SceneObject& canvas = world.createObject("Canvas");
    canvas.addCanvasScaler().referenceResolution = {768, 1148};
    std::vector<plat::SceneObject*> made;
    for (const Layout::Picture& p : layout.pictures) {
      plat::SceneObject& o = world.createObject(p.name, p.parent < 0 ? &canvas : made[p.parent]);
      o.rect.anchoredPosition = p.pos;
      o.rect.sizeDelta = p.size;
      o.addImage().picture = p.picture;
      made.push_back(&o);
    }
    plat::SceneObject& text = world.createObject("Txt", made[layout.window]);
    text.rect.anchorMin = {0, 0};
    text.rect.anchorMax = {1, 1};
    text.rect.sizeDelta = {-60, -60};
    dialogue = &text.addText();
    dialogue->fontSize = layout.fontSize;
    dialogue->color = {0.1f, 0.1f, 0.1f, 1};
    dialogue->text = layout.text;
    plat::InputSnapshot input;
    backend->pollInput(input);
    world.runFrame(1.0f / 60, input);
  }
};

void Full(benchmark::State& state, const Layout& layout) {
  BusyScreen screen(layout);
  screen.backend->render(screen.world);
  plat::SceneObject* bg = screen.world.find("Bg");
  bool longer = false;
  for (auto _ : state) {
    screen.dialogue->text = longer ? layout.text : layout.shorter;
    bg->rect.anchoredPosition.y = longer ? 1.0f : 0.0f;
    longer = !longer;
    benchmark::DoNotOptimize(screen.backend->render(screen.world));
  }
}
BENCHMARK_CAPTURE(Full, test, kTestScreen)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Full, demo, kDemoScreen)->Unit(benchmark::kMillisecond);

void Changed(benchmark::State& state) {
  BusyScreen screen(kTestScreen);
  screen.backend->render(screen.world);
  bool longer = false;
  for (auto _ : state) {
    screen.dialogue->text = longer ? kTestScreen.text : kTestScreen.shorter;
    longer = !longer;
    benchmark::DoNotOptimize(screen.backend->render(screen.world));
  }
}
BENCHMARK(Changed)->Unit(benchmark::kMillisecond);

void Unchanged(benchmark::State& state) {
  BusyScreen screen(kTestScreen);
  screen.backend->render(screen.world);
  for (auto _ : state) benchmark::DoNotOptimize(screen.backend->render(screen.world));
}
BENCHMARK(Unchanged)->Unit(benchmark::kMicrosecond);

void Cold(benchmark::State& state, const Layout& layout) {
  for (auto _ : state) {
    BusyScreen screen(layout);
    benchmark::DoNotOptimize(screen.backend->render(screen.world));
  }
}
BENCHMARK_CAPTURE(Cold, test, kTestScreen)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(Cold, demo, kDemoScreen)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
