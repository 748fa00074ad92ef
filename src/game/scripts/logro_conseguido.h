#pragma once
// Scene `logro_conseguido`: one achievement the last game unlocked, with Share and Continue.
// Continue shows the next one of the unlocked list through the bounce scene
// `remove_logro_conseguido`, or leads to the mode hub after the last.

#include <memory>
#include <optional>

#include "engine/display/text.h"
#include "game/scripts/share_screen.h"
#include "game/scripts/utiles/lenguage.h"

namespace quobs {

/// The achievement-unlocked screen for the scene context's `id_logro_conseguido`.
class LogroConseguidoScreen : public ShareScreen {
 public:
  /// The screen over services.
  explicit LogroConseguidoScreen(const ScreenServices& services) : ShareScreen(services) {}

  /// Reads the id and builds everything off its final place, and the hidden pop-up.
  void create() override;
  /// Removes every other scene; the fanfare after 300 ms; the picture falls, then the rest comes in.
  void enter() override;

 private:
  void next();

  std::optional<Archivement> logro_;
  std::shared_ptr<engine::Text> name_;
  std::shared_ptr<engine::DisplayObject> picture_;
  std::shared_ptr<engine::Text> phrase_;
  std::shared_ptr<engine::Text> description_;
  std::shared_ptr<engine::Group> badge_;
  std::shared_ptr<engine::Group> share_;
  std::shared_ptr<engine::Group> continue_;
};

}  // namespace quobs
