#pragma once
// Scene `selectnick`: the nickname the ranking lists the player under, chosen at the end of the
// first-run tutorial; Continue registers the device under it and leads to the main menu.

#include <memory>

#include "engine/display/group.h"
#include "engine/display/text_field.h"
#include "game/screen.h"

namespace quobs {

/// The nickname panel: a title, the field holding the stored nickname and Continue.
class Selectnick : public Screen {
 public:
  /// The nickname screen over services.
  explicit Selectnick(const ScreenServices& services) : Screen(services) {}

  /// Removes the other scenes.
  void load() override;
  /// Builds the panel above the screen with the field and Continue.
  void create() override;
  /// Drops the panel in; Continue takes touches once it has landed.
  void enter() override;

 private:
  void onEdit(const engine::EditEvent& event);
  // Stores what the field holds (the stored nickname back when it is empty).
  void storeNick();
  void carryOn();
  std::string storedNick() const;

  std::shared_ptr<engine::Group> panel_;
  std::shared_ptr<engine::TextField> field_;
  // The panel has dropped in: Continue takes touches from then on.
  bool panelLanded_ = false;
};

}  // namespace quobs
