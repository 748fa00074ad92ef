#include "game/scripts/utiles/buttonbuy.h"

#include "engine/analytics/analytics.h"
#include "engine/anim/tween.h"
#include "engine/app/app.h"
#include "engine/core/log.h"
#include "game/press_button.h"
#include "game/scripts/fxsounds.h"
#include "game/scripts/gf_prueba.h"
#include "game/scripts/purchase_store.h"

namespace quobs {

namespace {

constexpr double kOpenMs = 1000;
constexpr double kCloseMs = 300;

BuyRowLook lookOf(const BuyButtonOptions& o) {
  BuyRowLook look;
  look.icon = o.image;
  look.color = o.color;
  look.tabTint = o.color;
  look.count = std::to_string(o.num_special);
  look.label = o.name_special;
  look.line1 = "+5 " + o.name_special;
  look.line2 = quobsText(o.price);
  // All four ids grow from idName: "clone" gives "buy clone", "buy clone count", "buy tab clone"
  // and "buy tab clone price".
  look.rowId = "buy " + o.idName;
  look.countId = "buy " + o.idName + " count";
  look.tabId = "buy tab " + o.idName;
  look.priceId = "buy tab " + o.idName + " price";
  return look;
}

}  // namespace

BuyButton::BuyButton(const BuyButtonServices& services, engine::Group& parent, const BuyButtonOptions& options,
                     QuobsTotales& counter)
    : services_(services),
      options_(options),
      counter_(counter),
      row_(parent, services.font, lookOf(options)),
      totalNum_(options.num_special) {
  group()->x = -(2 * BuyRow::kHalfWidth + 10);
  PressButton::Options rowOptions;
  rowOptions.sound = [&sounds = services_.sounds] { sounds.playComprarMagias(); };
  // While the tab slides neither takes touches; a closed tab takes none.
  rowOptions.inReach = [this] { return !isBlock_; };
  PressButton::attach(*row_.row(), [this] { toggle(); }, std::move(rowOptions));
  PressButton::Options tabOptions;
  tabOptions.sound = [&sounds = services_.sounds] { sounds.playComprarMagias2(); };
  tabOptions.inReach = [this] { return isActive_ && !isBlock_; };
  PressButton::attach(*row_.tab(), [this] { buy(); }, std::move(tabOptions));
}

void BuyButton::setTotalNum(std::int64_t n) {
  totalNum_ = n;
  row_.setCount(std::to_string(n));
}

void BuyButton::toggle() {
  isBlock_ = true;
  auto& tweens = services_.app.tweens();
  if (!isActive_) {
    row_.open(tweens, *row_.group(), kOpenMs, engine::easing::outBounce, [this] {
      isActive_ = true;
      isBlock_ = false;
    });
  } else {
    row_.close(tweens, *row_.group(), kCloseMs, engine::easing::linear, [this] {
      isActive_ = false;
      isBlock_ = false;
    });
  }
}

void BuyButton::hide() {
  isActive_ = false;
  isBlock_ = false;
  row_.close(services_.app.tweens(), *row_.group(), kCloseMs, engine::easing::linear, {});
}

void BuyButton::buy() {
  const PowerUpPurchase purchase =
      storePowerUpPurchase(services_.database, options_.slot, purchaseEvent(options_.special, Shop::game));
  if (!purchase.bought) {
    services_.sounds.playButtonFX();
    counter_.refuse(services_.app.tweens());
    return;
  }
  // Logged once stored, so no event tells of a purchase that was not kept.
  for (const std::string& event : purchase.events) services_.app.analytics().logEvent(event);
  setTotalNum(purchase.count);
  row_.bounce(services_.app.tweens(), *row_.group());
  counter_.setQuobsTotalesText(purchase.totalQuobs);
}

std::unique_ptr<BuyButton> buttonbuy::create(const BuyButtonServices& services, engine::Group& parent,
                                             const BuyButtonOptions& options, QuobsTotales& counter) {
  return std::make_unique<BuyButton>(services, parent, options, counter);
}

}  // namespace quobs
