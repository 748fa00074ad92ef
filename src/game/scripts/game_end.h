#pragma once
// The end of a game on screen: the curtain that swallows every touch and the final banner.

#include <functional>
#include <memory>
#include <string>

#include "engine/display/group.h"
#include "engine/display/shapes.h"

namespace engine {
class App;
}

namespace quobs {

/// The end curtain (a white full-screen rectangle at opacity 0) and the final banner (the text
/// `final` on a white pill, hidden out of view to the right at mid height).
class GameEnd {
 public:
  /// Builds the curtain in curtainLayer and the banner in bannerLayer.
  GameEnd(engine::App& app, engine::Group& curtainLayer, engine::Group& bannerLayer, const std::string& font,
          const std::string& finalText);

  /// The curtain fades to 0.5 in 200 ms and from now on swallows every touch; the banner shows
  /// and slides to the centre (500 ms, bounce).
  void show();
  /// The curtain fades to 0 and the banner slides out to the left (200 ms each); done runs
  /// when the slide ends.
  void leave(std::function<void()> done);

 private:
  engine::App& app_;
  std::shared_ptr<engine::Rect> curtain_;
  std::shared_ptr<engine::Group> banner_;
};

}  // namespace quobs
