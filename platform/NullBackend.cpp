// The backend that draws nothing: game-logic tests, benchmarks and runs without a renderer.
#include "platform/Backend.h"
#include "platform/Log.h"
#include "platform/Sleeper.h"

namespace plat {
namespace {

class NullBackend final : public Backend {
 public:
  explicit NullBackend(const BackendOptions& options) : options_(options) {}

  bool pollInput(InputSnapshot& input) override {
    // No events ever arrive: only the edges of the last frame are spent.
    input.clearEdges();
    input.touches.clear();
    input.screenWidth = options_.screenWidth;
    input.screenHeight = options_.screenHeight;
    input.platform = options_.platform;
    return true;
  }
  bool render(const World&) override { return false; }
  bool screenshot(const World&, const std::string& pngPath) override {
    logError("screenshot \"" + pngPath + "\": nothing is drawn without a renderer");
    return false;
  }
  void waitForEvents(float seconds) override { sleeper_.sleepFor(seconds); }
  void wake() override { sleeper_.wake(); }
  bool focused() const override { return true; }
  bool openUrl(const std::string& address) override {
    logError("cannot open \"" + address + "\": there is no browser without a window system");
    return false;
  }

 private:
  BackendOptions options_;
  Sleeper sleeper_;
};

}  // namespace

std::unique_ptr<Backend> createNullBackend(const BackendOptions& options) {
  return std::make_unique<NullBackend>(options);
}

}  // namespace plat
