#pragma once
// The base of the settings, info, feedback and rate-and-share screens: the yellow exit pill they
// all carry in the top-left corner and the coloured label pills they are made of.

#include <functional>
#include <memory>
#include <string>

#include "engine/anim/motion.h"
#include "engine/display/color.h"
#include "engine/display/group.h"
#include "engine/display/text.h"
#include "game/screen.h"

namespace quobs {

/// A pill with its label, as labelPill builds it.
struct LabelPill {
  /// The pill and its label; the press button goes on this.
  std::shared_ptr<engine::Group> group;
  /// The label, for fitting it.
  std::shared_ptr<engine::Text> label;
};

/// A screen of the settings family.
class MenuScreen : public Screen {
 public:
  /// The screen over services, which outlive it.
  explicit MenuScreen(const ScreenServices& services) : Screen(services) {}

 protected:
  /// Where the exit pill rests: its centre, half of it past the left edge.
  static constexpr double kExitX = 40;
  static constexpr double kExitY = 40;

  /// The exit pill (the exit icon on a half transparent yellow 100 x 44 pill), id "back", a press
  /// button running action; built above the top edge, at kExitX.
  std::shared_ptr<engine::Group> exitPill(std::function<void()> action);

  /// A group in parent centred on (x, y): a w x h pill of colour at alpha with caption centred on it
  /// in the regular font at size, black.
  LabelPill labelPill(engine::Group& parent, double x, double y, double w, double h,
                                           engine::Color colour, double alpha, const std::string& caption,
                                           double size);

  /// target dropping to y in ms after delay, bounce ease-out.
  static engine::Motion dropTo(const std::shared_ptr<engine::DisplayObject>& target, double y, double ms,
                               double delay = 0);
  /// target moving to x in ms, with easing.
  static engine::Motion slideTo(const std::shared_ptr<engine::DisplayObject>& target, double x, double ms,
                                engine::Easing easing);
};

}  // namespace quobs
