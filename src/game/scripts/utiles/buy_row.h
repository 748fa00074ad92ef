#pragma once
// The look shared by the game's buy buttons and the hub's shop rows: a row sticking out from the
// left edge (icon, count, name, toggle icon) with a buy tab behind it that slides out to the right.
// It draws and slides; its owners decide what a touch does.

#include <functional>
#include <memory>
#include <string>

#include "engine/anim/easing.h"
#include "engine/display/group.h"
#include "engine/display/image.h"
#include "engine/display/text.h"
#include "game/rules/hat_kind.h"

namespace engine {
class Owner;
class TweenManager;
}  // namespace engine

namespace quobs {

/// What one row shows.
struct BuyRowLook {
  std::string icon;
  double iconWidth = 38;
  double iconHeight = 38;
  /// Fill of the row.
  Rgb color{1, 1, 1};
  /// Tint of the tab's front picture.
  Rgb tabTint{1, 1, 1};
  std::string count;
  std::string label;
  double labelSize = 14;
  std::string line1;
  std::string line2;
  /// Accessibility ids of the row, its count, its tab and the tab's second line.
  std::string rowId, countId, tabId, priceId;
};

/// One row and its tab, in a group of its own: the tab behind, the row in front.
class BuyRow {
 public:
  /// The closed tab's place, behind the row.
  static constexpr double kTabClosedX = 20;
  /// The open tab's place, right of the row: its own "+" lies under the row's toggle icon.
  static constexpr double kTabOpenX = 172;
  /// Half the row's width: the row runs from −kHalfWidth to kHalfWidth.
  static constexpr double kHalfWidth = 115;

  /// Builds the row into parent at (0, 0) with its tab closed, in font.
  BuyRow(engine::Group& parent, const std::string& font, const BuyRowLook& look);

  const std::shared_ptr<engine::Group>& group() const { return group_; }
  /// The row, the touch target that opens and closes the tab.
  const std::shared_ptr<engine::Group>& row() const { return row_; }
  /// The tab, the touch target that buys.
  const std::shared_ptr<engine::Group>& tab() const { return tab_; }

  /// Shows text as the row's count.
  void setCount(const std::string& text);
  /// Sets the tab's lines; line 2 at size (moved dy up and down by −dy).
  void setLine1(const std::string& text);
  void setLine2(const std::string& text, double size = 14, double dy = 0);

  /// Turns the toggle icon to 180 degrees at once and slides the tab out while it fades in.
  void open(engine::TweenManager& tweens, const engine::Owner& owner, double ms, engine::Easing easing,
            std::function<void()> done);
  /// Turns the toggle icon back at once and slides the tab behind the row while it fades out.
  void close(engine::TweenManager& tweens, const engine::Owner& owner, double ms, engine::Easing easing,
             std::function<void()> done);
  /// Shrinks the row to 0.8 and lets it grow back in 1000 ms (elastic): a purchase.
  void bounce(engine::TweenManager& tweens, const engine::Owner& owner);

 private:
  void placeRight(engine::Text& text, double y);
  // Turns the toggle to rotation at once and tweens the tab to x and alpha.
  void slideTab(engine::TweenManager& tweens, const engine::Owner& owner, double ms, engine::Easing easing,
                double rotation, double x, double alpha, std::function<void()> done);

  std::shared_ptr<engine::Group> group_;
  std::shared_ptr<engine::Group> tab_;
  std::shared_ptr<engine::Group> row_;
  std::shared_ptr<engine::Text> count_;
  std::shared_ptr<engine::Text> label_;
  std::shared_ptr<engine::Text> line1_;
  std::shared_ptr<engine::Text> line2_;
  std::shared_ptr<engine::Image> toggle_;
};

}  // namespace quobs
