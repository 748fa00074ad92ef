#pragma once
// Scene `record_individual`: the current mode's stored record in its circle, with a share button
// and a back button to the mode hub.

#include <memory>

#include "game/scripts/share_screen.h"

namespace quobs {

/// The record screen of the mode in `modo`.
class RecordIndividual : public ShareScreen {
 public:
  /// The screen over services.
  explicit RecordIndividual(const ScreenServices& services) : ShareScreen(services) {}

  /// Reads the mode's record and builds the circle group, the two pills and the hidden pop-up.
  void create() override;
  /// Removes every other scene; the group falls, the back pill slides in, the share pill rises.
  void enter() override;

 private:
  long long value_ = 0;
  std::shared_ptr<engine::Group> circle_;
  std::shared_ptr<engine::Group> share_;
  std::shared_ptr<engine::Group> back_;
};

}  // namespace quobs
