#pragma once

#include "engine/core/content_area.h"
#include "engine/display/color.h"
#include "engine/display/group.h"

namespace engine {

class Assets;

/// Root of the display tree: the content area, the game time that sprites read, the assets that
/// measure texts and images, and the background colour (white by default).
class Stage : public Group {
 public:
  /// A stage of content size; assets may be null (texts then measure 0, images need explicit sizes).
  Stage(ContentSize content, Assets* assets);
  ~Stage() override;

  ContentSize content() const { return content_; }
  Assets* assets() const { return assets_; }
  /// Game time in ms, set by the main loop before each frame's update.
  double nowMs() const { return nowMs_; }
  void setNowMs(double ms) { nowMs_ = ms; }
  Color background{1, 1, 1, 1};

 private:
  ContentSize content_;
  Assets* assets_;
  double nowMs_ = 0;
};

}  // namespace engine
