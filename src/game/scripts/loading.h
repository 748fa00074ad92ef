#pragma once
// The loading scene: the sky with three drifting clouds, shown while the device registers, and
// the road to the first-run tutorial or the main menu.

#include <memory>

#include "engine/input/frame_listeners.h"
#include "engine/scene/scene.h"

namespace engine {
class DisplayObject;
}

namespace quobs {

struct SceneContext;

class Loading : public engine::Scene {
 public:
  explicit Loading(SceneContext& context) : context_(context) {}

  void create() override;
  void enter() override;
  void exit() override;

 private:
  struct Cloud {
    std::shared_ptr<engine::DisplayObject> image;
    double left;       // the cloud is placed by its left edge
    double drift;      // content units to the left per frame
    double wrapAt;     // wraps once left is at most this
    double restartAt;  // the new left edge after a wrap
  };
  void placeClouds();

  SceneContext& context_;
  Cloud clouds_[3];
  engine::ListenerId drift_ = 0;
};

}  // namespace quobs
