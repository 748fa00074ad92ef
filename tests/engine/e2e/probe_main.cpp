// A minimal program on the engine: App::run with one scene, so the protocol test can drive the real
// stdin/stdout loop as an outside tool would.
#include <cstdio>
#include <iostream>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/display/shapes.h"
#include "engine/input/touch.h"

namespace {
class Probe : public engine::Scene {
 public:
  void create() override {
    auto r = engine::make<engine::Rect>(view(), 160, 240, 100, 100);
    r->id = "probe";
    r->setTouchListener([](const engine::TouchEvent& e) {
      if (e.phase == engine::TouchPhase::Ended) engine::logLine("probe touched");
      return true;
    });
  }
};
}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto options = engine::parseOptions(std::vector<std::string>(argv + 1, argv + argc), {}, &error);
  if (!options) {
    std::cerr << error << '\n';
    return 2;
  }
  engine::App app(*options);
  app.registerScene("probe", [] { return std::make_unique<Probe>(); });
  app.addExitListener([] { engine::logLine("exit event"); });
  return app.run([](engine::App& a) { a.scenes().gotoScene("probe"); });
}
