#pragma once
// The panel that ends each tutorial screen: a half-transparent white box of one to three lines
// above a white Continue pill, falling in from above the screen and out below it.

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/motion.h"
#include "engine/display/group.h"
#include "engine/display/shapes.h"

namespace quobs {

/// One line of a panel.
struct PanelLine {
  std::string text;
  double size = 20;
  /// Shrunk to 90 %, then 70 %, while it is 210 or wider, so it fits the box.
  bool fit = false;
};

/// Box and pill sizes, shared with the nickname panel.
inline constexpr double kPanelBoxW = 220;
inline constexpr double kPanelBoxH = 120;
inline constexpr double kPanelPillH = 30;
/// Centre of the pill below the box's centre.
inline constexpr double kPanelPillY = kPanelBoxH / 2 + 8 + kPanelPillH / 2;

/// Adds the white Continue pill (id "continue") labelled text to panel, centred at (0, kPanelPillY);
/// returns the pill.
std::shared_ptr<engine::RoundedRect> addContinuePill(engine::Group& panel, const std::string& text, const std::string& fontBold);

/// The y of a panel's centre waiting above the screen and gone below a screen contentHeight high.
double panelAboveY();
double panelBelowY(double contentHeight);

/// The drop to the middle of the screen (700 ms, bounce) and the drop out below it.
engine::Motion panelDropIn(const std::shared_ptr<engine::Group>& panel, double contentHeight);
engine::Motion panelDropOut(const std::shared_ptr<engine::Group>& panel, double contentHeight);

/// A tutorial panel in parent (id "tuto panel"), centred on x and waiting above the screen: the
/// box with lines (bold), the pill with seguimos under it.
std::shared_ptr<engine::Group> makeTutoPanel(engine::Group& parent, double x, const std::vector<PanelLine>& lines,
                                             const std::string& seguimos, const std::string& fontBold);

}  // namespace quobs
