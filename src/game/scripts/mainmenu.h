#pragma once
// Scene `mainmenu`: the player's home. The two mode buttons choose the mode (and whether the
// mode tutorial comes first); the menu button opens the settings, ranking and achievements.

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/motion.h"
#include "engine/display/group.h"
#include "engine/display/image.h"
#include "engine/display/text.h"
#include "game/screen.h"

namespace quobs {

/// The main menu. Each visit starts from the closed menu with everything out of view.
class MainMenu : public Screen {
 public:
  /// A menu over services.
  explicit MainMenu(const ScreenServices& services) : Screen(services) {}

  /// Builds the hat, the two mode buttons, the menu button and the three hidden entries.
  void create() override;
  /// Removes the other scenes, starts the music, stores the tutorial as seen and animates in.
  void enter() override;

 private:
  struct ModeButton {
    std::shared_ptr<engine::Group> group;
    double side = -1;  // -1 the left edge, +1 the right edge
  };
  struct Entry {
    std::shared_ptr<engine::Text> text;
    double side = -1;
  };

  ModeButton makeModeButton(int modo, const std::string& caption, GwsRow icon, double side);
  void chooseMode(int modo);
  void toggleMenu();
  void openMenu();
  void closeMenu();
  // Logs event, and everything flies away before the scene changes.
  void leave(const std::string& scene, const char* event);

  // The motions of the screen's parts, to be run together.
  engine::Motion modeButtonsTo(double offset, double ms) const;
  engine::Motion modeButtonsOut(double ms) const;
  engine::Motion entriesOut(double ms) const;
  engine::Motion menuButtonTo(double rise, double ms) const;
  double modeOutX(double side) const;
  double entryOutX(const Entry& entry) const;

  std::shared_ptr<engine::Image> hat_;
  ModeButton time_;
  ModeButton move_;
  std::shared_ptr<engine::Text> menuButton_;
  std::vector<Entry> entries_;
  bool menuOpen_ = false;
};

}  // namespace quobs
