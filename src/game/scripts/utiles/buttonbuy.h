#pragma once
// Module `buttonbuy`: the in-game control that buys five of one power-up with quobs. Its row opens
// and closes its buy tab; a release on the open tab buys, stored in one transaction.

#include <cstdint>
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
class QuobsTotales;

/// Options of `create`, all given by the caller.
struct BuyButtonOptions {
  /// The power-up icon.
  std::string image;
  /// Fill of the row and tint of the tab.
  Rgb color{1, 1, 1};
  /// The count shown when built.
  std::int64_t num_special = 0;
  /// The power-up's shown name (row and tab).
  std::string name_special;
  /// Quobs per purchase of five.
  std::int64_t price = 0;
  /// The stock it sells into.
  PowerSlot slot = PowerSlot::atomize;
  /// The power-up sold ("atomize", "desactive", "mixed", "clone"): it selects the analytics event,
  /// since the shown name is translated. Any other word buys with no event.
  std::string special;
  /// The word in its accessibility ids: "buy NAME", "buy NAME count", "buy tab NAME".
  std::string idName;
};

/// What a buy button works with; every one outlives the button.
struct BuyButtonServices {
  engine::App& app;
  FxSounds& sounds;
  /// `quobs_totales`: the game database whose cached global row the purchase reads and stores.
  Database& database;
  std::string font;
};

/// A buy button: built out of view to the left; the caller moves group() into view.
class BuyButton {
 public:
  /// Builds the button into parent; purchases show their total on counter (`groupQuobsTotales`),
  /// which must outlive it.
  BuyButton(const BuyButtonServices& services, engine::Group& parent, const BuyButtonOptions& options,
            QuobsTotales& counter);

  const std::shared_ptr<engine::Group>& group() const { return row_.group(); }
  /// `totalNum`: the count the button shows; the caller sets it from the cached row before use.
  std::int64_t totalNum() const { return totalNum_; }
  void setTotalNum(std::int64_t n);
  /// The tab is open.
  bool isActive() const { return isActive_; }
  /// A slide of the tab is running; the row takes no touches meanwhile.
  bool isBlock() const { return isBlock_; }

  /// `hide`: closes the tab at once and without sound (slides back and fades out in 300 ms).
  void hide();

 private:
  void toggle();
  void buy();

  BuyButtonServices services_;
  BuyButtonOptions options_;
  QuobsTotales& counter_;
  BuyRow row_;
  std::int64_t totalNum_ = 0;
  bool isActive_ = false;
  bool isBlock_ = false;
};

namespace buttonbuy {

/// `create` of `buttonbuy`: a button placed one button width plus 10 left of the screen's edge.
std::unique_ptr<BuyButton> create(const BuyButtonServices& services, engine::Group& parent,
                                  const BuyButtonOptions& options, QuobsTotales& counter);

}  // namespace buttonbuy

}  // namespace quobs
