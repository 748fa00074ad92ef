#pragma once
// Scene `logro_individual`: one achievement in detail. Locked, it says what is required and, for
// the achievements that count something over time, how far the player has come; unlocked, it
// shows the picture and phrase and can be shared. Back returns to the list's page.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/display/text.h"
#include "game/scripts/share_screen.h"
#include "game/scripts/utiles/lenguage.h"

namespace quobs {

struct GlobalRow;

/// The red progress line of a locked achievement, from the cached global row and the texts of
/// section `logro_individual` by key; nullopt for the ids that have none (all but 1-5, 11-20, 22-25).
std::optional<std::string> logroProgressLine(int id, const GlobalRow& global,
                                             const std::function<std::string(std::string_view key)>& text);

/// The detail of the achievement in the scene context's `id_logro`.
class LogroIndividual : public ShareScreen {
 public:
  /// The screen over services.
  explicit LogroIndividual(const ScreenServices& services) : ShareScreen(services) {}

  /// Reads `id_logro`, builds the locked or unlocked form and the hidden pop-up.
  void create() override;
  /// Removes every other scene, logs the visit; the picture falls, then the texts come in.
  void enter() override;

 private:
  std::optional<Archivement> logro_;
  bool unlocked_ = false;
  std::shared_ptr<engine::DisplayObject> frame_;
  std::vector<std::shared_ptr<engine::Text>> texts_;
  std::shared_ptr<engine::Group> share_;
  std::shared_ptr<engine::Group> back_;
};

}  // namespace quobs
