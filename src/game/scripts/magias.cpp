#include "game/scripts/magias.h"

#include <algorithm>

#include "engine/analytics/analytics.h"
#include "engine/anim/tween.h"
#include "engine/app/app.h"
#include "game/press_button.h"
#include "game/scripts/data/database.h"
#include "game/scripts/fxsounds.h"
#include "game/scripts/gf_prueba.h"
#include "game/scripts/purchase_store.h"
#include "game/scripts/utiles/lenguage.h"

namespace quobs {

namespace {

// The upgrade row stands apart at the top; the power-up rows follow, 60 apart.
constexpr double kUpgradeGap = 80;
constexpr double kRowGap = 60;
constexpr double kArriveFrom = 140;
constexpr double kArriveMs = 800;
constexpr double kArriveStagger = 200;
constexpr double kOpenMs = 1000;
constexpr double kCloseMs = 300;
constexpr double kBackMs = 800;
constexpr double kLabelSize = 13;
// The upgrade icon is drawn this much larger than its catalogue size each way.
constexpr double kUpgradeIconGrow = 6;

// Indexed by the values of Magias::Row, so the order here must follow that enum.
const char* const kRowNames[] = {"upgrade", "atomize", "mixed", "clone"};

struct PowerRowArt {
  const char* icon;
  Rgb color;
};

// The row arrives as a plain int because the Row enum is private to Magias: 1 is kAtomize, 2 is
// kMiddle, and anything else gets the clone art. Only the middle row's icon depends on modo.
PowerRowArt powerArt(int row, int modo) {
  switch (row) {
    case 1: return {"images/menu/atomize.png", {0.423, 0.752, 0.772}};
    case 2: return {modo == 1 ? "images/menu/mix.png" : "images/menu/desactive.png", {0.933, 0.698, 0.29}};
    default: return {"images/menu/clone.png", {1, 0.5098, 0.4588}};
  }
}

BuyRowLook lookFor(int row) {
  BuyRowLook look;
  look.labelSize = kLabelSize;
  const std::string name = kRowNames[row];
  look.rowId = "shop " + name;
  look.countId = "shop " + name + " count";
  look.tabId = "shop tab " + name;
  look.priceId = "shop tab " + name + " price";
  return look;
}

}  // namespace

// Meant for kAtomize to kClone only: kUpgrade has no slot and would fall through to clone.
PowerSlot Magias::slotOf(int row) {
  return row == kAtomize ? PowerSlot::atomize : row == kMiddle ? PowerSlot::middle : PowerSlot::clone;
}

Magias::Magias(const MagiasServices& services, engine::Group& parent, int modo, QuobsTotales& counter)
    : services_(services), modo_(modo), counter_(counter) {
  group_ = engine::Group::create(&parent);
  // Gives 0, 80, 140 and 200. It must be set before the build calls below, which place each row
  // from it.
  restY_ = {0, kUpgradeGap, kUpgradeGap + kRowGap, kUpgradeGap + 2 * kRowGap};
  buildUpgradeRow();
  for (int row = kAtomize; row <= kClone; ++row) buildPowerRow(row);
}

void Magias::buildUpgradeRow() {
  const GlobalRow& global = services_.database.getGlobal();
  const bool moves = modo_ == 1;
  BuyRowLook look = lookFor(kUpgrade);
  look.icon = moves ? "images/menu/btn_move_2.png" : "images/menu/btn_time_2.png";
  look.iconWidth = look.iconHeight = 38 + kUpgradeIconGrow;
  look.tabTint = {0, 0, 0};
  look.label = services_.lenguage.text("store", moves ? "tap" : "run");
  rows_[kUpgrade] = std::make_unique<BuyRow>(*group_, services_.font, look);
  rows_[kUpgrade]->group()->y = restY_[kUpgrade];
  const std::int64_t level = moves ? global.nivel_movimiento.value_or(1) : global.nivel_tiempo.value_or(1);
  showUpgradeLevel(level, moves ? global.movimiento.value_or(0) : global.tiempo.value_or(0), false);

  PressButton::Options rowOptions;
  rowOptions.sound = [&sounds = services_.sounds] { sounds.playComprarMagias(); };
  rowOptions.inReach = [this] { return !upgradeSliding_; };
  PressButton::attach(*rows_[kUpgrade]->row(), [this] { toggleUpgrade(); }, rowOptions);
  PressButton::Options tabOptions;
  tabOptions.sound = [&sounds = services_.sounds] { sounds.playComprarMagias2(); };
  tabOptions.inReach = [this] { return upgradeActive_ && !upgradeSliding_; };
  PressButton::attach(*rows_[kUpgrade]->tab(), [this] { buyUpgrade(); }, tabOptions);
}

// The budget always goes into the count; the level decides the two tab lines. From kNivelMaximo
// up, the price lookup is skipped. Below it, the price is worked out from freshly read database
// rows, and the second line stays empty if there is none.
void Magias::showUpgradeLevel(std::int64_t level, std::int64_t budget, bool justReached) {
  BuyRow& row = *rows_[kUpgrade];
  row.setCount(std::to_string(budget));
  if (level >= kNivelMaximo) {
    row.setLine1("");
    // Reached in this visit it cheers; on a later visit it just says so.
    if (justReached) {
      row.setLine2("MAXIMO!!", 30, 10);
    } else {
      row.setLine2("MAXIMO");
    }
    return;
  }
  const bool moves = modo_ == 1;
  row.setLine1("+2 " + services_.lenguage.text("store", moves ? "moves" : "seconds"));
  const UpgradeState state =
      upgradeStateFrom(services_.database.getGlobal(), services_.database.getUpgrate(), modo_);
  const std::optional<std::int64_t> price = upgradePrice(state, level);
  row.setLine2(price ? quobsText(*price) : "");
}

void Magias::buildPowerRow(int row) {
  const PowerSlot slot = slotOf(row);
  const PowerRowArt art = powerArt(row, modo_);
  BuyRowLook look = lookFor(row);
  look.icon = art.icon;
  look.color = look.tabTint = art.color;
  look.label = services_.lenguage.text("magias", powerUpName(slot, modo_));
  look.count = std::to_string(stockOf(services_.database.getGlobal(), slot));
  look.line1 = "+5 " + look.label;
  look.line2 = quobsText(powerUpPrice(slot));
  rows_[row] = std::make_unique<BuyRow>(*group_, services_.font, look);
  rows_[row]->group()->y = restY_[row];

  PressButton::Options rowOptions;
  rowOptions.sound = [&sounds = services_.sounds] { sounds.playComprarMagias(); };
  rowOptions.inReach = [this] { return !powerSliding_; };
  PressButton::attach(*rows_[row]->row(), [this] { togglePowerTabs(); }, rowOptions);
  PressButton::Options tabOptions;
  tabOptions.sound = [&sounds = services_.sounds] { sounds.playComprarMagias2(); };
  tabOptions.inReach = [this] { return powerOpen_ && !powerSliding_; };
  PressButton::attach(*rows_[row]->tab(), [this, row] { buyPowerUps(row); }, tabOptions);
}

void Magias::setAside(std::shared_ptr<engine::DisplayObject> logros, std::shared_ptr<engine::DisplayObject> ranking,
                      std::shared_ptr<engine::DisplayObject> bola) {
  logros_ = logros;
  ranking_ = ranking;
  bola_ = bola;
  logrosAside_ = asideOf(logros.get());
  rankingAside_ = asideOf(ranking.get());
  bolaAside_ = asideOf(bola.get());
}

Magias::Aside Magias::asideOf(const engine::DisplayObject* object) const {
  if (!object) return {};
  // Half the screen to the right, and further if that leaves an edge of it in view: what is
  // pushed aside can be neither seen nor touched.
  const double w = services_.contentWidth;
  return {object->x, object->x + std::max(w / 2, w - object->contentBounds().xMin)};
}

void Magias::arrive() {
  for (int row = kUpgrade; row <= kClone; ++row) {
    const auto& group = rows_[row]->group();
    group->x = -kArriveFrom;
    engine::TweenParams p;
    p.time = kArriveMs;
    p.delay = kArriveStagger * row;
    p.easing = engine::easing::outBounce;
    p.x = 0.0;
    services_.app.tweens().to(group, std::move(p));
  }
}

void Magias::slideAside(engine::DisplayObject* object, const Aside& aside, bool out, double ms) {
  if (!object) return;
  engine::TweenParams p;
  p.time = ms;
  p.easing = engine::easing::outBounce;
  p.x = out ? aside.outX : aside.restX;
  p.replace = true;
  services_.app.tweens().to(object->shared_from_this(), std::move(p));
}

void Magias::toggleUpgrade() {
  BuyRow& row = *rows_[kUpgrade];
  upgradeSliding_ = true;
  const bool opening = !upgradeActive_;
  slideAside(logros_.lock().get(), logrosAside_, opening, opening ? kOpenMs : kBackMs);
  slideAside(ranking_.lock().get(), rankingAside_, opening, opening ? kOpenMs : kBackMs);
  auto done = [this, opening] {
    upgradeActive_ = opening;
    upgradeSliding_ = false;
  };
  if (opening) {
    row.open(services_.app.tweens(), *group_, kOpenMs, engine::easing::outBounce, done);
  } else {
    row.close(services_.app.tweens(), *group_, kCloseMs, engine::easing::linear, done);
  }
}

void Magias::togglePowerTabs() {
  powerSliding_ = true;
  const bool opening = !powerOpen_;
  auto done = [this, opening] {
    powerOpen_ = opening;
    powerSliding_ = false;
  };
  auto& tweens = services_.app.tweens();
  if (opening) {
    slideAside(bola_.lock().get(), bolaAside_, true, kOpenMs);
    // The tabs count as open when the atomize tab arrives.
    rows_[kAtomize]->open(tweens, *group_, kOpenMs, engine::easing::outBounce, done);
    rows_[kMiddle]->open(tweens, *group_, kOpenMs, engine::easing::outBounce, {});
    rows_[kClone]->open(tweens, *group_, kOpenMs, engine::easing::outBounce, {});
    return;
  }
  for (int row = kAtomize; row <= kClone; ++row) {
    rows_[row]->close(tweens, *group_, kCloseMs, engine::easing::linear, {});
  }
  // The tabs count as closed when the score circle is back.
  if (auto bola = bola_.lock()) {
    engine::TweenParams p;
    p.time = kBackMs;
    p.easing = engine::easing::outBounce;
    p.x = bolaAside_.restX;
    p.replace = true;
    p.owner = group_.get();
    p.onComplete = done;
    tweens.to(bola, std::move(p));
  } else {
    done();
  }
}

void Magias::buyUpgrade() {
  const UpgradePurchase purchase = storeUpgrade(services_.database, modo_);
  if (!purchase.bought()) {
    services_.sounds.playButtonFX();
    if (purchase.refusal == UpgradeRefusal::shortage) counter_.refuse(services_.app.tweens());
    return;
  }
  for (const std::string& event : purchase.events) services_.app.analytics().logEvent(event);
  showUpgradeLevel(purchase.level, purchase.budget, true);
  rows_[kUpgrade]->bounce(services_.app.tweens(), *group_);
  counter_.setQuobsTotalesText(purchase.totalQuobs);
}

void Magias::buyPowerUps(int row) {
  const PowerSlot slot = slotOf(row);
  const PowerUpPurchase purchase =
      storePowerUpPurchase(services_.database, slot, purchaseEvent(powerUpName(slot, modo_), Shop::store));
  if (!purchase.bought) {
    services_.sounds.playButtonFX();
    counter_.refuse(services_.app.tweens());
    return;
  }
  for (const std::string& event : purchase.events) services_.app.analytics().logEvent(event);
  rows_[row]->setCount(std::to_string(purchase.count));
  rows_[row]->bounce(services_.app.tweens(), *group_);
  counter_.setQuobsTotalesText(purchase.totalQuobs);
}

std::unique_ptr<Magias> createMagias(const MagiasServices& services, engine::Group& parent, int modo,
                                     QuobsTotales& counter) {
  // Held by pointer so the panel keeps its address: its press handlers and callbacks capture this.
  return std::make_unique<Magias>(services, parent, modo, counter);
}

}  // namespace quobs
