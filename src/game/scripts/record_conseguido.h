#pragma once
// Scene `record_conseguido`: the new record just set, falling into the middle in its circle, with
// Share and Continue (on to the achievement evaluation).

#include <memory>

#include "game/scripts/share_screen.h"

namespace quobs {

/// The new-record screen; shows the scene context's `record`.
class RecordConseguido : public ShareScreen {
 public:
  /// The screen over services.
  explicit RecordConseguido(const ScreenServices& services) : ShareScreen(services) {}

  /// Builds the circle group above the screen, the two side pills outside it and the hidden pop-up.
  void create() override;
  /// Removes every other scene; the fanfare after 300 ms; the group falls and the pills slide in.
  void enter() override;

 private:
  std::shared_ptr<engine::Group> circle_;
  std::shared_ptr<engine::Group> share_;
  std::shared_ptr<engine::Group> continue_;
};

}  // namespace quobs
