#pragma once
// `createMagias` of `gf_prueba`: the hub's shop panel, the upgrade row of the current mode and the
// three power-up rows, each with its buy tab. Every purchase is stored in one transaction and shown
// at once on its row and on the currency counter.

#include <array>
#include <memory>
#include <string>

#include "engine/display/group.h"
#include "game/rules/purchase.h"
#include "game/scripts/utiles/buy_row.h"

namespace engine {
class App;
}

namespace quobs {

class Database;
class FxSounds;
class Lenguage;
class QuobsTotales;

/// What the panel works with; every one outlives the panel.
struct MagiasServices {
  engine::App& app;
  FxSounds& sounds;
  Database& database;
  const Lenguage& lenguage;
  std::string font;
  double contentWidth = 320;
};

/// The shop panel of one hub visit, for one mode.
class Magias {
 public:
  /// Builds the four rows into parent for modo; purchases show their total on counter, which must
  /// outlive the panel.
  Magias(const MagiasServices& services, engine::Group& parent, int modo, QuobsTotales& counter);

  /// The panel's group (the hub places it and slides it away).
  const std::shared_ptr<engine::Group>& group() const { return group_; }
  /// The fields `logros`, `ranking` and `bola`: what the open tabs push aside (upgrade tab: the
  /// achievements and ranking buttons; power-up tabs: the score circle) wholly off the screen, at
  /// their resting x now.
  void setAside(std::shared_ptr<engine::DisplayObject> logros, std::shared_ptr<engine::DisplayObject> ranking,
                std::shared_ptr<engine::DisplayObject> bola);
  /// The rows slide in from 140 to the left, one after another.
  void arrive();

 private:
  enum Row { kUpgrade, kAtomize, kMiddle, kClone };
  static PowerSlot slotOf(int row);
  // Where an object pushed aside rests and where it goes while a tab is open.
  struct Aside {
    double restX = 0;
    double outX = 0;
  };
  Aside asideOf(const engine::DisplayObject* object) const;

  void buildUpgradeRow();
  void buildPowerRow(int row);
  void showUpgradeLevel(std::int64_t level, std::int64_t budget, bool justReached);
  void toggleUpgrade();
  void togglePowerTabs();
  void buyUpgrade();
  void buyPowerUps(int row);
  void slideAside(engine::DisplayObject* object, const Aside& aside, bool out, double ms);

  MagiasServices services_;
  int modo_;
  QuobsTotales& counter_;
  std::shared_ptr<engine::Group> group_;
  std::array<std::unique_ptr<BuyRow>, 4> rows_;
  std::array<double, 4> restY_{};

  std::weak_ptr<engine::DisplayObject> logros_, ranking_, bola_;
  Aside logrosAside_, rankingAside_, bolaAside_;

  // The upgrade tab is open, and the power-up tabs (which open and close together) are; and each
  // is sliding. A row takes touches while its tab is still, a tab while it is open and still.
  bool upgradeActive_ = false;
  bool upgradeSliding_ = false;
  bool powerOpen_ = false;
  bool powerSliding_ = false;
};

/// `createMagias`: the panel for modo (0 "VEZ-OZU", 1 "VUD-OVIR"), built after the counter.
std::unique_ptr<Magias> createMagias(const MagiasServices& services, engine::Group& parent, int modo,
                                     QuobsTotales& counter);

}  // namespace quobs
