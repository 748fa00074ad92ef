#include "game/scripts/game_power_ups.h"

#include <algorithm>

#include "engine/analytics/analytics.h"
#include "engine/app/app.h"
#include "engine/core/log.h"
#include "game/gws.h"
#include "game/palette.h"
#include "game/scripts/data/database.h"
#include "game/scripts/fxsounds.h"
#include "game/scripts/game_board.h"
#include "game/scripts/gf_prueba.h"
#include "game/scripts/purchase_store.h"
#include "game/scripts/utiles/buttonbuy.h"
#include "engine/display/text_fit.h"

namespace quobs {

namespace {

using engine::parallel;
using engine::sequence;
using engine::tween;

constexpr double kButtonHeight = 50;
constexpr double kHintRise = 45;
constexpr double kHintOutX = -100;
constexpr double kHintSize = 20;
constexpr double kTintAlpha = 0.5;
constexpr double kMiddleMs = 1000;
// Counted from the start of the slide in, which takes 400 ms, so the message stands still for
// about 600 ms.
constexpr double kOnceShowMs = 1000;
constexpr double kBuyInX = 20;
constexpr double kBuyOutX = -240;
constexpr double kCounterX = 185;

// Read by index(slot), so the order must stay that of the slots; the ids of the bar and buy
// buttons are built from these.
constexpr const char* kIdNames[] = {"atomize", "middle", "clone"};

// The number picks the entry in buttons_, buyButtons_ and kIdNames and also sets the place on
// screen: 0 left or top, 1 middle, 2 right or bottom.
int index(PowerSlot slot) { return static_cast<int>(slot); }

struct SlotArt {
  Rgb color;
  // The clone's pill is lighter than its colour.
  Rgb pill;
  GwsRow buyIcon;
  const char* icon;
  const char* hint;
};

// Only the middle slot depends on modo: it mixes in kModoVudOvir and defuses bombs in the other
// modes. The clone leaves the switch and takes the final return, so every path gives a value.
SlotArt artOf(PowerSlot slot, int modo) {
  const bool moves = modo == kModoVudOvir;
  switch (slot) {
    case PowerSlot::atomize:
      return {{0.423, 0.752, 0.772}, {0.423, 0.752, 0.772}, GwsRow::atomize, "images/menu/atomize.png", "tuto_atomize"};
    case PowerSlot::middle:
      return {{0.933, 0.698, 0.29},
              {0.933, 0.698, 0.29},
              moves ? GwsRow::mix : GwsRow::desactive,
              moves ? "images/menu/mix.png" : "images/menu/desactive.png",
              moves ? "tuto_mixed" : "tuto_desactive"};
    case PowerSlot::clone:
      break;
  }
  return {{0.894, 0.415, 0.364}, {1, 0.51, 0.459}, GwsRow::clone, "images/menu/clone.png", "tuto_clone1"};
}

void fill(engine::DisplayObject& object, const Rgb& c) {
  object.setFillColor(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b));
}

}  // namespace

GamePowerUps::GamePowerUps(const GamePowerUpsServices& services, const GamePowerUpsLayers& layers, Partida& partida,
                           GameBoard& board, std::function<void()> openStore)
    : services_(services),
      layers_(layers),
      partida_(partida),
      board_(board),
      openStore_(std::move(openStore)),
      modo_(partida.modo()),
      bar_(partida.modo(), stockOf(services.database.getGlobal(), PowerSlot::atomize),
           stockOf(services.database.getGlobal(), PowerSlot::middle),
           stockOf(services.database.getGlobal(), PowerSlot::clone)) {
  // The tint stands behind the bar, and so behind the board.
  tint_ = std::make_shared<engine::Rect>(services_.width / 2, services_.height / 2, services_.width, services_.height);
  tint_->alpha = 0;
  const auto& children = layers_.view.children();
  std::size_t at = 0;
  while (at < children.size() && children[at].get() != &layers_.bar) ++at;
  layers_.view.insert(at, tint_);

  for (PowerSlot slot : {PowerSlot::atomize, PowerSlot::middle, PowerSlot::clone}) buildButton(slot);
  hint_ = engine::make<engine::Text>(layers_.bar, "", kHintOutX, -kHintRise, services_.font, kHintSize);
  hint_->setFillColor(kInk);
  hint_->id = "hint";
  hint_->isVisible = false;
  buildBuyButtons();
}

// Defined here because the header only declares BuyButton and QuobsTotales, and a unique_ptr needs
// the complete type to delete what it owns.
GamePowerUps::~GamePowerUps() = default;

void GamePowerUps::buildButton(PowerSlot slot) {
  const double third = services_.width / 3;
  const SlotArt art = artOf(slot, modo_);
  Button& b = buttons_[index(slot)];
  b.color = art.color;
  b.hint = services_.text("game", art.hint);
  b.group = engine::Group::create(&layers_.bar);
  b.group->id = std::string("power ") + kIdNames[index(slot)];
  b.group->x = third / 2 + third * index(slot);
  auto pill = engine::make<engine::RoundedRect>(*b.group, 0, 0, third, kButtonHeight, kButtonHeight / 2);
  fill(*pill, art.pill);
  pill->alpha = 0.5;
  b.icon = engine::make<engine::Image>(*b.group, art.icon, 38, 38);
  b.icon->x = -third / 2 + 26;
  b.stock = engine::make<engine::Text>(*b.group, std::to_string(bar_.button(slot).num), 18, -8, services_.font, 22);
  b.stock->setFillColor(kInk);
  b.stock->id = b.group->id + " count";
  const std::string name(bar_.name(slot));
  b.name = engine::make<engine::Text>(*b.group, services_.text("magias", name.c_str()), 18, 14, services_.font, 12);
  b.name->setFillColor(kInk);
  // A long name ("Entschärfen") steps down until it clears both the icon and the pill's round end.
  const double iconRight = b.icon->x + 19;
  const double room = 2 * std::min(b.name->x - iconRight - 1, third / 2 - b.name->x - 4);
  engine::fitText(*b.name, room, engine::SizeSteps{{12, 11, 10, 9, 8}});
  b.add = engine::make<engine::Text>(*b.group, "+ " + services_.text("game", "add"), 0, 0, services_.font, 24);
  b.add->setFillColor(kInk);
  engine::fitText(*b.add, third - 30, engine::SizeSteps{{24, 18, 14}});
  b.add->isVisible = false;
  b.add->xScale = b.add->yScale = 1.5;
  if (slot == PowerSlot::clone) {
    b.once = engine::make<engine::Text>(*b.group, services_.text("game", "only"), 0, 0, services_.font, 24);
    b.once->setFillColor(kInk);
    engine::fitText(*b.once, third - 20, engine::SizeSteps{{24, 16, 10}});
    b.once->isVisible = false;
    b.once->xScale = b.once->yScale = 1.5;
  }
  b.group->setTouchListener([this, slot](const engine::TouchEvent& e) { return onTouch(slot, e); });
  showDisplay(slot);
}

void GamePowerUps::buildBuyButtons() {
  const GlobalRow& global = services_.database.getGlobal();
  // Must exist before the loop, since each buy button is handed the counter. A missing total
  // counts as 0.
  counter_ = createQuobsTotales(layers_.counter, services_.font, global.total_quobs.value_or(0));
  counter_->group()->x = kCounterX;
  // The counter is centred on kCounterX, so the nearer right edge limits it: at a width of 320
  // that is 2 * 135 - 8 = 262, a margin of 4 at each end.
  counter_->fitWidth(2 * (services_.width - kCounterX) - 8);
  BuyButtonServices buy{services_.app, services_.sounds, services_.database, services_.font};
  for (PowerSlot slot : {PowerSlot::atomize, PowerSlot::middle, PowerSlot::clone}) {
    const SlotArt art = artOf(slot, modo_);
    BuyButtonOptions o;
    o.image = services_.catalogue.row(art.buyIcon).path;
    o.color = art.color;
    o.num_special = stockOf(global, slot);
    o.special = std::string(bar_.name(slot));
    o.name_special = services_.text("magias", o.special.c_str());
    o.price = powerUpPrice(slot);
    o.slot = slot;
    o.idName = kIdNames[index(slot)];
    auto& button = buyButtons_[index(slot)];
    button = buttonbuy::create(buy, layers_.buy, o, *counter_);
    // Rows 80 apart around the middle of the screen: at a height of 568 they are 204, 284 and 364.
    button->group()->y = services_.height / 2 + 80 * (index(slot) - 1);
  }
}

// Follows one press from Began to its end. isFocus says the press began on this button, isTouch
// that the finger is over it now; the later phases do nothing without isFocus. The result is true
// in all cases, so the touch counts as handled even when it is ignored.
bool GamePowerUps::onTouch(PowerSlot slot, const engine::TouchEvent& event) {
  Button& b = buttons_[index(slot)];
  const bool lifted = event.phase == engine::TouchPhase::Ended || event.phase == engine::TouchPhase::Cancelled;
  // While the middle runs or the once message shows, every touch is consumed and ignored; a
  // touch already held is let go.
  if (!bar_.takesTouches()) {
    if (lifted && b.isFocus) {
      event.touches.releaseFocus(event.id);
      // The press is dropped without onRelease, so bar_ never hears of it.
      b.isFocus = b.isTouch = false;
      b.group->alpha = 1;
    }
    return true;
  }
  switch (event.phase) {
    case engine::TouchPhase::Began:
      event.touches.setFocus(event.target, event.id);
      b.isFocus = b.isTouch = true;
      b.group->alpha = 0.5;
      break;
    case engine::TouchPhase::Moved:
      if (!b.isFocus) break;
      // Leaving the button does not end the press: coming back before lifting makes it count
      // again, and the alpha follows.
      b.isTouch = b.group->contentBounds().contains(event.x, event.y);
      b.group->alpha = b.isTouch ? 0.5 : 1;
      break;
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Cancelled: {
      if (!b.isFocus) break;
      event.touches.releaseFocus(event.id);
      // A cancelled touch counts as a release outside, even with the finger over the button.
      const bool inside = b.isTouch && event.phase == engine::TouchPhase::Ended;
      // Cleared before onRelease, so the button is already at rest when the action starts, which
      // may open the store.
      b.isFocus = b.isTouch = false;
      b.group->alpha = 1;
      onRelease(slot, inside);
      break;
    }
  }
  return true;
}

// bar_.release has already updated the bar's own state; what is left here is to play out its
// answer.
void GamePowerUps::onRelease(PowerSlot slot, bool inside) {
  const PowerTouch touch = bar_.release(slot, inside);
  // Separate from the kind and done first, so pieces shown as eggs are put back before the new
  // action touches the board.
  if (touch.revertEggs) revertEggs();
  FxSounds& sounds = services_.sounds;
  const Button& b = buttons_[index(slot)];
  switch (touch.kind) {
    case PowerTouchKind::ignored:
      break;
    case PowerTouchKind::disarm:
      sounds.playDesactivarMagia();
      hideHint();
      break;
    case PowerTouchKind::arm:
      // Nothing is spent yet; that waits for atomizeUsed or for the second step of cloneTouched.
      showHint(b.color, b.hint);
      sounds.playActivarMagia();
      break;
    case PowerTouchKind::middleUse:
      useMiddle();
      break;
    case PowerTouchKind::once:
      sounds.playButtonFX();
      onUsed();
      break;
    case PowerTouchKind::openStore:
      sounds.playButtonFX();
      // Calling an empty std::function throws, so a game built without a store callback only hears
      // the click.
      if (openStore_) openStore_();
      break;
  }
}

// Takes effect at once, with no piece to pick: the rules change, the board plays it, one is spent,
// and the hint shows for kMiddleMs.
void GamePowerUps::useMiddle() {
  const bool mixed = modo_ == kModoVudOvir;
  // A timer left from an earlier use would hide this use's hint too soon. 0 stands for no timer,
  // which is why the callback resets it.
  if (middleTimer_) services_.app.timers().cancel(middleTimer_);
  if (mixed) {
    board_.playShuffle(partida_.board().shuffleBoard());
  } else {
    board_.playDefused(partida_.desactiveAllBombs());
  }
  spend(PowerSlot::middle);
  // Its second runs on through a pause or the store; then it disarms through the hint.
  middleTimer_ = services_.app.timers().performWithDelay(services_.scene, kMiddleMs, [this](const engine::TimerEvent&) {
    middleTimer_ = 0;
    hideHint();
  });
  const Button& b = buttons_[index(PowerSlot::middle)];
  showHint(b.color, b.hint);
  if (mixed) {
    services_.sounds.playActivarMixed();
  } else {
    services_.sounds.playDesactivarBombas();
  }
}

// Stores the spend first and updates the bar and the label from the plan's stock, not by counting
// down here. Without a plan, the shown stock and the analytics stay as they were.
void GamePowerUps::spend(PowerSlot slot) {
  const std::optional<SpendPlan> plan = storeSpend(services_.database, slot, modo_, partida_.tabla());
  if (!plan) {
    engine::logLine(std::string("game: the spent ") + std::string(bar_.name(slot)) + " could not be stored");
    return;
  }
  for (const std::string& event : plan->events) services_.app.analytics().logEvent(event);
  bar_.spent(slot, plan->stock);
  buttons_[index(slot)].stock->setText(std::to_string(plan->stock));
  // Has to follow bar_.spent, because the display is read from the bar: using up the last one may
  // swap the count for another label.
  showDisplay(slot);
}

void GamePowerUps::showDisplay(PowerSlot slot) {
  Button& b = buttons_[index(slot)];
  const PowerDisplay display = bar_.display(slot);
  // Keeps the label's pop for real changes; otherwise each spend or restock that leaves the same
  // label would play it again.
  if (display == b.shown) return;
  b.shown = display;
  const bool normal = display == PowerDisplay::normal;
  b.icon->isVisible = b.stock->isVisible = b.name->isVisible = normal;
  b.add->isVisible = display == PowerDisplay::gastado;
  if (b.once) b.once->isVisible = display == PowerDisplay::once;
  if (normal) return;
  // Display is not normal here, so one of the two large labels is showing; it starts at 1.5 and
  // springs to its own size.
  const auto& label = display == PowerDisplay::once ? b.once : b.add;
  label->xScale = label->yScale = 1.5;
  services_.app.tweens().run(
      services_.scene,
      tween(label, {.time = 800, .easing = engine::easing::outElastic, .xScale = 1.0, .yScale = 1.0}),
      {.replace = true});
}

void GamePowerUps::showHint(const Rgb& color, const std::string& text) {
  auto& tweens = services_.app.tweens();
  if (hintSlide_) tweens.cancel(hintSlide_);
  fill(*tint_, color);
  tweens.run(services_.scene, tween(tint_, {.time = 300, .alpha = kTintAlpha}), {.replace = true});
  hint_->setText(text);
  hint_->setSize(kHintSize);
  engine::fitText(*hint_, services_.width - 10, engine::SizeSteps{{kHintSize, 18, 16, 14}});
  hint_->xScale = hint_->yScale = 1;
  hint_->isVisible = true;
  hintSlide_ = tweens.run(services_.scene,
                          tween(hint_, {.time = 400, .easing = engine::easing::outBounce, .x = services_.width / 2}),
                          {.replace = true});
}

// Starts the way out; the hint disappears and bar_ is told only when the 300 ms slide ends, not
// when this returns.
void GamePowerUps::hideHint() {
  auto& tweens = services_.app.tweens();
  tweens.run(services_.scene, tween(tint_, {.time = 300, .alpha = 0.0}), {.replace = true});
  hintSlide_ = tweens.run(
      services_.scene, tween(hint_, {.time = 300, .easing = engine::easing::outBounce, .x = kHintOutX}),
      {.onComplete =
           [this] {
             hint_->isVisible = false;
             bar_.hintHidden();
           },
       .replace = true});
}

// The clone's second instruction replaces the first in place: tint and position stay, and a short
// shrink from 1.2 draws the eye to the new text.
void GamePowerUps::changeTuto() {
  hint_->setText(services_.text("game", "tuto_clone2"));
  hint_->xScale = hint_->yScale = 1.2;
  services_.app.tweens().run(
      services_.scene,
      tween(hint_, {.time = 700, .easing = engine::easing::outBounce, .xScale = 1.0, .yScale = 1.0}));
}

// Shows the message for a power-up that can be used once per game. It borrows the hint, so a
// running slide is cancelled first, and bar_.onceDone comes after the slide out.
void GamePowerUps::onUsed() {
  auto& tweens = services_.app.tweens();
  if (hintSlide_) tweens.cancel(hintSlide_);
  // Nothing is armed any more: the tint goes with the other hints.
  tweens.run(services_.scene, tween(tint_, {.time = 300, .alpha = 0.0}), {.replace = true});
  hint_->setText(services_.text("game", "only_game"));
  hint_->xScale = hint_->yScale = 1;
  hint_->isVisible = true;
  const double w = services_.width;
  // In for 400 ms, out 1000 ms after the start, gone 300 ms later: 1.3 s with no button acting.
  hintSlide_ = tweens.run(
      services_.scene,
      sequence({parallel({tween(hint_, {.time = 400, .easing = engine::easing::outBounce, .x = w / 2}),
                          engine::wait(kOnceShowMs)}),
                tween(hint_, {.time = 300, .easing = engine::easing::outBounce, .x = kHintOutX})}),
      {.onComplete =
           [this] {
             hint_->isVisible = false;
             bar_.onceDone();
           },
       .replace = true});
}

// No kind in either call: the eggs turn back into what they were, where cloneTouched passes the
// kind they become.
void GamePowerUps::revertEggs() { board_.hatchEggs(partida_.board().convertQuobs(std::nullopt), std::nullopt); }

void GamePowerUps::atomizeUsed() {
  // The atomized piece is already gone, so this settles the cost before the bar disarms and the
  // hint leaves.
  spend(PowerSlot::atomize);
  bar_.atomizeUsed();
  hideHint();
}

// The clone takes two touches. The first picks the kind to replace and shows its pieces as eggs;
// the second picks the kind they hatch into and is the one that costs. An error only plays a
// sound, leaving hint and stock alone.
void GamePowerUps::cloneTouched(HatKind kind) {
  switch (bar_.cloneTouch(kind)) {
    case CloneStepKind::chosen:
      services_.sounds.playtranformarHat();
      changeTuto();
      board_.showEggs(partida_.board().markToConvert(kind));
      break;
    case CloneStepKind::converted:
      services_.sounds.playConvertirHat();
      // The same kind goes to the rules and to the board, so the pieces drawn match the ones the
      // rules now hold.
      board_.hatchEggs(partida_.board().convertQuobs(kind), kind);
      spend(PowerSlot::clone);
      hideHint();
      break;
    case CloneStepKind::error:
      services_.sounds.playError();
      break;
  }
}

void GamePowerUps::disarm(Armed armed) {
  // True when the clone had eggs out, which must be turned back; the hint is hidden in either case
  // and no stock is used.
  if (bar_.disarm(armed)) revertEggs();
  hideHint();
}

// Like disarm but for whatever is armed, so no eggs stay on the board once the game is over.
void GamePowerUps::endGame() {
  if (bar_.endGame()) revertEggs();
  hideHint();
}

// Spends during play update the bar but not the buy buttons, so their numbers and the total are
// read again here.
void GamePowerUps::prepareStore() {
  const GlobalRow& global = services_.database.getGlobal();
  for (PowerSlot slot : {PowerSlot::atomize, PowerSlot::middle, PowerSlot::clone}) {
    buyButtons_[index(slot)]->setTotalNum(stockOf(global, slot));
  }
  counter_->setQuobsTotalesText(global.total_quobs.value_or(0));
}

engine::Motion GamePowerUps::buyButtonsIn() const {
  std::vector<engine::Motion> slides;
  // The first tab starts at once and the other two 100 ms later, so the whole motion lasts 600 ms.
  // It is only returned; the caller runs it.
  for (int n = 0; n < 3; ++n) {
    slides.push_back(tween(buyButtons_[n]->group(),
                           {.time = 500, .delay = n == 0 ? 0.0 : 100.0, .easing = engine::easing::outBounce, .x = kBuyInX}));
  }
  return parallel(std::move(slides));
}

// Brings the tabs back to the left of the screen together in 200 ms, with no stagger.
engine::Motion GamePowerUps::buyButtonsOut() const {
  std::vector<engine::Motion> slides;
  for (const auto& button : buyButtons_) slides.push_back(tween(button->group(), {.time = 200, .x = kBuyOutX}));
  return parallel(std::move(slides));
}

void GamePowerUps::closeStore() {
  const GlobalRow& global = services_.database.getGlobal();
  for (PowerSlot slot : {PowerSlot::atomize, PowerSlot::middle, PowerSlot::clone}) {
    const std::int64_t stock = stockOf(global, slot);
    // A slot still at 0 is left as it is. For one with stock, restock comes before showDisplay,
    // which reads the bar to decide whether the icon and count return.
    if (stock > 0) {
      bar_.restock(slot, stock);
      buttons_[index(slot)].stock->setText(std::to_string(stock));
      showDisplay(slot);
    }
    buyButtons_[index(slot)]->hide();
  }
}

}  // namespace quobs
