#pragma once
// Scene `mainmenu`: the player's home. The two mode buttons choose the mode (and whether the
// mode tutorial comes first); the menu button opens the settings, ranking and achievements.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/group.h"
#include "engine/display/image.h"
#include "engine/display/text.h"
#include "game/press_button.h"
#include "game/screen.h"

namespace quobs {

/// The main menu; built once per visit, since every scene the player comes from removes it.
class MainMenu : public Screen {
 public:
  /// A menu over services.
  explicit MainMenu(const ScreenServices& services) : Screen(services) {}

  /// Builds the hat, the two mode buttons, the menu button and the three hidden entries.
  void create() override;
  /// Removes the other scenes, starts the music, stores the tutorial as seen and animates in.
  void enter() override;
  /// Stops the animations; nothing is pressed any more.
  void exit() override;

 private:
  struct ModeButton {
    std::shared_ptr<engine::Group> group;
    std::shared_ptr<PressButton> press;
    double side = -1;  // -1 the left edge, +1 the right edge
  };
  struct Entry {
    std::shared_ptr<engine::Text> text;
    std::shared_ptr<PressButton> press;
    double side = -1;
    double y = 0;
  };

  ModeButton makeModeButton(int modo, const std::string& label, GwsRow icon, double side);
  void chooseMode(int modo);
  void openMenu();
  void closeMenu();
  void toggleMenu();
  void leaveTo(const std::string& scene, const char* event);
  void slideModeButtons(double innerOffset, double time, bool hideAtEnd);
  void setBlocked(bool blocked);
  double modeButtonX(const ModeButton& button, double innerOffset) const;
  double outOfViewX(double side, double halfWidth) const;

  std::string font_;
  std::shared_ptr<engine::Image> hat_;
  ModeButton time_;
  ModeButton move_;
  std::shared_ptr<engine::Text> menuButton_;
  std::shared_ptr<PressButton> menuPress_;
  std::vector<Entry> entries_;
  bool menuOpen_ = false;
  bool leaving_ = false;
};

}  // namespace quobs
