#pragma once
// The base of the achievement and record screens: the pills they share (the two side buttons,
// the orange share button, the yellow back button), the record's circle group and the share action
// with the hidden pop-up it may show.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/anim/motion.h"
#include "engine/anim/tween.h"
#include "engine/display/group.h"
#include "engine/display/text.h"
#include "game/screen.h"
#include "engine/display/text_fit.h"
#include "game/scripts/utiles/popshare.h"

namespace quobs {

struct Archivement;

/// A screen that may show pills, the record circle and the share pop-up.
class ShareScreen : public Screen {
 public:
  /// The screen over services.
  explicit ShareScreen(const ScreenServices& services) : Screen(services) {}

 protected:
  /// Which edge a side pill is centred on.
  enum class Side { left, right };

  /// A 250 by 44 pill at the bottom, centred on one side edge with label on its inner half;
  /// orange for Share. A press button running action; the group carries id, its label id + " text".
  std::shared_ptr<engine::Group> sidePill(Side side, const std::string& label, bool orange, const std::string& id,
                                          std::function<void()> action);
  /// The orange share pill (its label's width + 60 by 32), id "share" (label "share text"), centred on (x, y).
  std::shared_ptr<engine::Group> sharePill(double x, double y, std::function<void()> action);
  /// The yellow back pill (100 by 44, the exit icon), id "back", centred on (x, y).
  std::shared_ptr<engine::Group> backPill(double x, double y, std::function<void()> action);
  /// The record group around (0, 0): title above a light circle of radius 90 holding value (id
  /// "record value") over "QUOBS".
  std::shared_ptr<engine::Group> recordCircle(const std::string& title, long long value);

  /// A motion of target to x and/or y (unset ones stay) over ms.
  static engine::Motion moveTo(const std::shared_ptr<engine::DisplayObject>& target, double ms,
                               std::optional<double> x, std::optional<double> y, engine::Easing easing);

  /// Builds the hidden share pop-up for message and the image file name ("logro.jpg", "record.jpg").
  void prepareSharePanel(const std::string& message, const std::string& imageFile);
  /// The share of an achievement: its event, then the share action; the `compartir_logro` flag
  /// (the share's reward) is set once a program took the share.
  void shareLogro(const Archivement& logro);
  /// The share of a record value: its event, then the share action; the `compartir_record` flag
  /// is set once a program took the share.
  void shareRecord(long long value);

  /// The share pop-up, null until prepared.
  SlidePanel* sharePanel() const { return sharePanel_.get(); }

 private:
  /// The language's fonts, quotation marks and badge words around title.
  ShareImageTexts imageTexts(std::string title) const;
  // Sets the flag for a started share, once, and runs the share action with it.
  void share(ShareAction action, std::function<void()> reward);

  std::unique_ptr<SlidePanel> sharePanel_;
  // The reward of the share under way. The pop-up's rows hold it too: a program may take the share
  // after the screen is gone, and the reward is still paid.
  std::shared_ptr<std::function<void()>> shareReward_ = std::make_shared<std::function<void()>>();
};

}  // namespace quobs
