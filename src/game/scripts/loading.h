#pragma once
// The loading scene: the sky with three drifting clouds, shown while the device registers, and
// the road to the first-run tutorial or the main menu.

#include <memory>

#include "game/screen.h"

namespace engine {
class DisplayObject;
}

namespace quobs {

/// The loading scene; it goes on to the next screen as soon as it is entered.
class Loading : public Screen {
 public:
  /// A loading scene over services.
  explicit Loading(const ScreenServices& services) : Screen(services) {}

  /// Builds the sky and its clouds and starts their drift.
  void create() override;
  /// Sends the device registration and goes on to the first-run tutorial or the main menu.
  void enter() override;

 private:
  struct Cloud {
    std::shared_ptr<engine::DisplayObject> image;
    double left;       // the cloud is placed by its left edge
    double drift;      // content units to the left per frame
    double wrapAt;     // wraps once left is at most this
    double restartAt;  // the new left edge after a wrap
  };
  void placeClouds();

  Cloud clouds_[3];
};

}  // namespace quobs
