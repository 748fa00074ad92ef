#pragma once
// The end of a game on screen: the white curtain over the board and the final banner.

#include <memory>
#include <string>

#include "engine/anim/motion.h"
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

  /// Shows the banner and returns the motion that fades the curtain to 0.5 (200 ms) and slides the
  /// banner to the centre (500 ms, bounce). The game screen, which leaves as it shows, takes no touch.
  engine::Motion show();
  /// The curtain fades to 0 and the banner slides out to the left (200 ms each).
  engine::Motion leave() const;

 private:
  engine::App& app_;
  std::shared_ptr<engine::Rect> curtain_;
  std::shared_ptr<engine::Group> banner_;
};

}  // namespace quobs
