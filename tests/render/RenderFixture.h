#pragma once
// A world over the render test data, a headless or windowed SDL backend, and screenshots read
// back as RGB pixels for checks.

#include <SDL2/SDL_image.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/sdl/SdlBackend.h"

namespace kstest {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;

  Rgb at(int x, int y) const {
    const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
  static Picture load(const std::string& path) {
    Picture picture;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return picture;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    picture.width = s->w;
    picture.height = s->h;
    for (int y = 0; y < s->h; ++y) {
      auto* row = static_cast<unsigned char*>(s->pixels) + y * s->pitch;
      picture.rgb.insert(picture.rgb.end(), row, row + s->w * 3);
    }
    SDL_FreeSurface(s);
    return picture;
  }
};

/// Where tests leave their screenshots for a person to look at.
inline std::string shotPath(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(KS_BIN_DIR) / ".." / "test-output" / "render";
  std::filesystem::create_directories(dir);
  return (dir / name).lexically_normal().string();
}

struct RenderWorld {
  plat::Resources resources;
  plat::World world{resources};
  std::unique_ptr<plat::Backend> backend;
  plat::InputSnapshot input;

  explicit RenderWorld(int width = 768, int height = 1148, bool headless = true,
                       std::function<void(bool)> fullscreenChanged = nullptr) {
    resources.mount(KS_TEST_DATA_DIR "/render");
    plat::BackendOptions options;
    options.headless = headless;
    options.fullscreenChanged = std::move(fullscreenChanged);
    options.screenWidth = width;
    options.screenHeight = height;
    backend = plat::createSdlBackend(options);
  }

  /// Runs `frames` frames of 1/60 s, each polled and rendered as the main loop does.
  void play(int frames) {
    for (int i = 0; i < frames; ++i) {
      backend->pollInput(input);
      world.runFrame(1.0f / 60.0f, input);
      backend->render(world);
    }
  }

  /// Test programs run in parallel and share the output folder: each writes its own file and
  /// then moves it over the named one, so a reader never sees half a picture.
  Picture shoot(const std::string& name) {
    std::string path = shotPath(name);
    std::string own = path + "." + std::to_string(::getpid()) + ".png";
    if (!backend->screenshot(world, own)) return {};
    Picture picture = Picture::load(own);
    std::filesystem::rename(own, path);
    return picture;
  }
};

}  // namespace kstest
