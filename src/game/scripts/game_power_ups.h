#pragma once
// The power-ups in play: the bar of three buttons with the shared tint and hint, the touch rules
// (decided by PowerBar), atomize, desactive or mixed, clone with its eggs, the spends stored in
// one transaction each, and the in-game store's counter and buy buttons.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/anim/timer.h"
#include "engine/anim/tween.h"
#include "engine/display/group.h"
#include "engine/display/image.h"
#include "engine/display/shapes.h"
#include "engine/display/text.h"
#include "game/rules/partida.h"
#include "game/rules/power_bar.h"

namespace engine {
class App;
class Owner;
}  // namespace engine

namespace quobs {

class BuyButton;
class Catalogue;
class Database;
class FxSounds;
class GameBoard;
class QuobsTotales;

/// What the power-ups work with; every one outlives them.
struct GamePowerUpsServices {
  engine::App& app;
  /// The game scene: the middle's timer and the hint's slides belong to it.
  const engine::Owner& scene;
  FxSounds& sounds;
  Database& database;
  const Catalogue& catalogue;
  /// Texts of the current language by section and key.
  std::function<std::string(const char* section, const char* key)> text;
  std::string font;
  double width = 320;
  double height = 568;
};

/// The layers the power-ups fill (the game screen's layers 2, 9 and 10).
struct GamePowerUpsLayers {
  /// The bar, placed so that its contents, built around y = 0, rest at the bottom.
  engine::Group& bar;
  /// The currency counter's layer, out of view above the top edge.
  engine::Group& counter;
  /// The buy buttons' layer.
  engine::Group& buy;
  /// The tint goes into view right behind the bar (and so behind the board).
  engine::Group& view;
};

/// The power-ups of one game.
class GamePowerUps {
 public:
  /// Builds the bar, tint, hint, counter and buy buttons for partida's mode; board plays out
  /// what the power-ups do; openStore is asked to open the in-game store.
  GamePowerUps(const GamePowerUpsServices& services, const GamePowerUpsLayers& layers, Partida& partida,
               GameBoard& board, std::function<void()> openStore);
  ~GamePowerUps();

  /// The power-up armed for the board.
  Armed armed() const { return bar_.armed(); }
  /// A bomb went off or was touched while armed was armed: disarmed without spending.
  void disarm(Armed armed);
  /// Atomize removed a piece: one is spent and it disarms.
  void atomizeUsed();
  /// A piece of kind was released while the clone is armed.
  void cloneTouched(HatKind kind);
  /// The end of the game: atomize and clone disarm.
  void endGame();

  /// Before the store opens: each buy button shows the cached stock.
  void prepareStore();
  /// The buy buttons slide in (the counter's layer is moved by the screen).
  engine::Motion buyButtonsIn() const;
  engine::Motion buyButtonsOut() const;
  /// Leaving the store: a button whose cached stock is above 0 is restored; every tab closes.
  void closeStore();

  /// Button 1 (atomize), 2 (the middle one) or 3 (clone) of the bar; null for another number.
  engine::DisplayObject* buttonObject(int number) const {
    return number >= 1 && number <= 3 ? buttons_[static_cast<std::size_t>(number - 1)].group.get() : nullptr;
  }

 private:
  struct Button {
    std::shared_ptr<engine::Group> group;
    std::shared_ptr<engine::Image> icon;
    std::shared_ptr<engine::Text> stock;
    std::shared_ptr<engine::Text> name;
    std::shared_ptr<engine::Text> add;
    std::shared_ptr<engine::Text> once;
    PowerDisplay shown = PowerDisplay::normal;
    Rgb color;
    std::string hint;
    bool isFocus = false;
    bool isTouch = false;
  };

  void buildButton(PowerSlot slot);
  void buildBuyButtons();
  bool onTouch(PowerSlot slot, const engine::TouchEvent& event);
  void onRelease(PowerSlot slot, bool inside);
  void useMiddle();
  void spend(PowerSlot slot);
  void showDisplay(PowerSlot slot);
  void showHint(const Rgb& color, const std::string& text);
  void hideHint();
  void changeTuto();
  void onUsed();
  void revertEggs();

  GamePowerUpsServices services_;
  GamePowerUpsLayers layers_;
  Partida& partida_;
  GameBoard& board_;
  std::function<void()> openStore_;
  int modo_;
  PowerBar bar_;
  std::array<Button, 3> buttons_;
  std::shared_ptr<engine::Rect> tint_;
  std::shared_ptr<engine::Text> hint_;
  engine::TweenId hintSlide_ = 0;
  engine::TimerId middleTimer_ = 0;
  std::unique_ptr<QuobsTotales> counter_;
  std::array<std::unique_ptr<BuyButton>, 3> buyButtons_;
};

}  // namespace quobs
