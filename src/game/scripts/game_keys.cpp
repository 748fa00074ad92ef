#include "game/scripts/game_keys.h"

#include "engine/app/app.h"
#include "engine/display/display_object.h"

namespace quobs {

GameKeys::GameKeys(engine::App& app, const engine::Owner& owner, engine::Group& boardLayer, GameKeyTargets targets)
    : targets_(std::move(targets)),
      cursor_(app, owner, boardLayer, [inPlay = targets_.inPlay] { return inPlay && inPlay(); }) {
  // Added after the cursor's, so asked before it.
  app.keys().add(owner, [this](const engine::KeyEvent& e) { return onKey(e); });
}

bool GameKeys::onKey(const engine::KeyEvent& e) {
  if (!e.down) return false;
  const std::string& k = e.name;
  const bool inPlay = targets_.inPlay && targets_.inPlay();
  if (k == "p") {
    // P toggles: the pause button in play, the resume button while paused (it acts only once its
    // slide has brought it in, as for a finger).
    auto* button = inPlay ? (targets_.pauseButton ? targets_.pauseButton() : nullptr)
                          : (targets_.resumeButton ? targets_.resumeButton() : nullptr);
    if (button) cursor_.tapAt(*button);
    return button != nullptr;
  }
  if (inPlay && (k == "1" || k == "2" || k == "3")) {
    if (engine::DisplayObject* power = targets_.powerButton ? targets_.powerButton(k[0] - '0') : nullptr) cursor_.tapAt(*power);
    return true;
  }
  return false;
}

}  // namespace quobs
