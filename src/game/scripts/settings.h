#pragma once
// Scene `settings`: the music and effects switches, the nickname row, the language panel with
// the seven languages, and the tabs to the info and feedback screens. Every change is stored at
// once; every release of exit sends the device registration, which carries the nickname.

#include <memory>
#include <string>

#include "engine/display/group.h"
#include "engine/display/text.h"
#include "engine/display/text_field.h"
#include "game/press_button.h"
#include "game/scripts/menu_screen.h"

namespace quobs {

/// The settings screen. Each visit starts with the main panel shown.
class SettingsScreen : public MenuScreen {
 public:
  /// The screen over services, which outlive it.
  explicit SettingsScreen(const ScreenServices& services) : MenuScreen(services) {}

  /// Removes every other scene.
  void load() override;
  /// Builds the panels, the nickname row and the tabs out of view; copies the two settings.
  void create() override;
  /// Drops everything in; the nickname row opens between the halves once the panel has landed.
  void enter() override;

 private:
  struct Switch {
    std::shared_ptr<engine::Group> group;
    std::shared_ptr<engine::Text> value;
    bool on = false;
  };

  Switch makeSwitch(engine::Group& parent, double x, const std::string& caption, bool on, const std::string& id);
  void showSwitch(Switch& s);
  void buildMainPanel();
  void buildNickRow();
  void buildLanguagePanel();
  void buildTabs();
  static void fitTabLabel(engine::Text& label, double inward);

  void pressExit();
  void toggleMusic();
  void toggleFx();
  void openLanguages();
  void closeLanguages();
  void chooseLanguage(int id);
  void onNickEdit(const engine::EditEvent& event);
  // The panel, the exit control and the tabs go away, then the scene changes.
  void leave(const std::string& scene);

  std::shared_ptr<engine::Group> exit_;
  std::shared_ptr<engine::Group> panel_;
  std::shared_ptr<engine::Group> upper_;
  std::shared_ptr<engine::Group> lower_;
  std::shared_ptr<engine::Group> nickRow_;
  std::shared_ptr<engine::TextField> nick_;
  std::shared_ptr<engine::Group> languages_;
  std::shared_ptr<engine::Group> infoTab_;
  std::shared_ptr<engine::Group> feedbackTab_;
  Switch music_;
  Switch fx_;
  bool panelOpen_ = false;
};

}  // namespace quobs
