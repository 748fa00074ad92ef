#include "game/scripts/logros.h"

#include <algorithm>
#include <string>

#include "engine/app/app.h"
#include "engine/display/image.h"
#include "engine/input/keys.h"
#include "engine/input/touch.h"
#include "engine/ui/focus_navigator.h"
#include "game/palette.h"
#include "game/rules/logros.h"
#include "game/scene_context.h"
#include "game/scene_names.h"
#include "game/scripts/data/database.h"
#include "game/scripts/fxsounds.h"
#include "game/scripts/utiles/lenguage.h"

namespace quobs {

namespace {

// Pages lie side by side: a card's 240 and a gap of 20.
constexpr double kPageStep = 260;
constexpr double kRowStep = 68;
constexpr double kListHeight = 350;
constexpr double kDotStep = 22;
constexpr double kDotRadius = 6;
constexpr double kBackX = 40;
constexpr double kBackY = 40;

// A card is 240 wide around its centre; the picture (or the "?") fills its left 60.
constexpr double kCardRight = 120;
constexpr double kSlotRight = -60;
constexpr double kTextGap = 4;
// Name and phrase sit in the room right of the slot.
constexpr double kRoomX = (kSlotRight + kCardRight) / 2;
constexpr double kRoomW = kCardRight - kSlotRight - 2 * kTextGap;
// A description or phrase this wide at size 13 is written at size 8.
constexpr double kDescriptionSmallFrom = 110;
constexpr double kPhraseSmallFrom = 170;

}  // namespace

// The stored page is kept only on return from the detail scene; from anywhere else the list opens
// on page 1. create() reads page_ to place the strip and light the dot, so it has to be set before
// then.
void Logros::load() {
  const auto& previous = app().scenes().previousName();
  const bool fromDetail = previous && *previous == scene::kLogroIndividual;
  if (!context().positionLista || !fromDetail) context().positionLista = 1;
  page_ = std::clamp(*context().positionLista, 1, kLogrosPages);
}

// Moves the strip left by one step for each page after the first: page 1 gives 0, page 3 gives
// -520.
double Logros::stripX(int page) const { return -(page - 1) * kPageStep; }

std::shared_ptr<engine::Group> Logros::makeCard(const Archivement& logro, bool unlocked) {
  const int page = logroPage(logro.id);
  const bool counting = page == kLogrosPages;
  auto card = engine::Group::create(strip_.get());
  const std::string id = "logro card " + std::to_string(logro.id);
  card->id = id;
  card->x = width() / 2 + (page - 1) * kPageStep;
  card->y = height() / 2 + (logroRow(logro.id) - 3) * kRowStep;
  auto back = image(*card, GwsRow::boxLogro, 0, 0);
  back->alpha = 0.7;
  if (counting) back->setFillColor(kCountingCard);
  // A line of the card, named after it.
  auto cardText = [this, &card](const std::string& s, double x, double y, const std::string& font, double size,
                                const std::string& lineId) {
    auto t = label(*card, s, x, y, font, size);
    t->id = lineId;
    return t;
  };
  auto name = cardText(logro.name, kRoomX, -13, fontBold(), 18, id + " name");
  engine::fitText(*name, kRoomW, engine::SizeSteps{{18, 15, 13}});
  if (unlocked) {
    auto picture = engine::make<engine::Image>(*card, "images/logros/" + logro.imagen + ".png", 60, 60);
    picture->x = -90;
    picture->id = id + " picture";
    auto phrase = cardText(logro.frase, kRoomX, 12, font(), 13, id + " text");
    engine::fitText(*phrase, kPhraseSmallFrom, engine::SizeSteps{{13, 8}});
  } else {
    auto mark = cardText("?", -95, 0, fontBold(), 35, id + " mark");
    // The achievements that count others pay with the gift box: no figure for them.
    auto reward = cardText(counting ? "" : std::to_string(logro.premio) + " Quobs", 0, 12, font(), 13,
                           id + " reward");
    // Right-aligned inside the card; the description stands in the room between the "?" and it,
    // or, with no reward, under the name.
    reward->x = kCardRight - 8 - reward->width() / 2;
    const double right = reward->x - reward->width() / 2 - kTextGap;
    const double left = mark->x + mark->width() / 2 + kTextGap;
    auto description =
        cardText(logro.description, counting ? kRoomX : (left + right) / 2, 12, font(), 13, id + " text");
    engine::fitText(*description, kDescriptionSmallFrom, engine::SizeSteps{{13, 8}});
  }
  card->setTouchListener([this, id = logro.id, raw = card.get()](const engine::TouchEvent& event) {
    onCardTouch(id, *raw, event);
    return true;
  });
  return card;
}

void Logros::create() {
  const auto& previous = app().scenes().previousName();
  if (!previous || *previous != scene::kLogroIndividual) context().previa_story = previous.value_or(scene::kMainmenu);
  const double w = width();
  const double h = height();

  strip_ = engine::Group::create(&view());
  strip_->x = stripX(page_);
  // The background behind the cards of all nine pages: swipes that start between cards.
  auto background = engine::make<engine::Rect>(*strip_, w / 2 + (kLogrosPages - 1) * kPageStep / 2, h / 2,
                                                kLogrosPages * kPageStep, kListHeight);
  background->alpha = 0.01;
  background->id = "logro list";
  background->setTouchListener([this](const engine::TouchEvent& event) {
    if (event.phase == engine::TouchPhase::Began) event.touches.setFocus(event.target, event.id);
    if (event.phase == engine::TouchPhase::Ended || event.phase == engine::TouchPhase::Cancelled) {
      event.touches.releaseFocus(event.id);
      if (event.phase == engine::TouchPhase::Ended) onRelease(LogrosTouch::background, event.xStart - event.x, 0, false);
    }
    return true;
  });

  const auto& logros = database().getLogros();
  cards_.resize(kLogroCount);
  for (const Archivement& logro : lenguage().archivements()) {
    if (logro.id < 1 || logro.id > kLogroCount) continue;
    const bool unlocked = logro.id <= static_cast<int>(logros.size()) && logros[logro.id - 1].block.value_or(0) == 1;
    cards_[logro.id - 1] = makeCard(logro, unlocked);
  }
  strip_->focusKeys = [this](const engine::KeyEvent& e) { return onListKey(e); };

  dots_ = engine::Group::create(&view());
  dots_->y = h / 2 + kListHeight / 2 + 25;
  for (int p = 1; p <= kLogrosPages; ++p) {
    auto dot = engine::make<engine::Circle>(*dots_, w / 2 + (p - 5) * kDotStep, 0, kDotRadius);
    if (p == kLogrosPages) {
      dot->setFillColor(kCountingCard);
    } else {
      dot->setFillColor(kPageDot);
    }
    dot->id = "logro dot " + std::to_string(p);
    dotList_.push_back(dot);
  }
  // The page shown, for automation: transparent, never seen.
  pageText_ = engine::make<engine::Text>(view(), "", 10, h - 10, font(), 8);
  pageText_->alpha = 0;
  pageText_->id = "logro page";
  showPage();

  back_ = backPill(-kBackX - 60, kBackY, [this] { leave(); });
}

void Logros::showPage() {
  for (int p = 1; p <= kLogrosPages; ++p) {
    const bool current = p == page_;
    dotList_[p - 1]->xScale = dotList_[p - 1]->yScale = current ? 1.2 : 0.8;
    dotList_[p - 1]->alpha = current ? 0.7 : 0.5;
  }
  pageText_->setText(std::to_string(page_));
  // The ring reaches the cards of the page in view only (the next page's peek in at the edge).
  for (int id = 1; id <= kLogroCount; ++id)
    if (cards_[id - 1]) cards_[id - 1]->focusable = logroPage(id) == page_;
}

void Logros::enter() {
  app().scenes().removeAll();
  const auto bounce = engine::easing::outBounce;
  strip_->y = -height();
  const double dotsY = dots_->y;
  dots_->y = -30;
  animate(engine::parallel({moveTo(strip_, 700, std::nullopt, 0.0, bounce),
                            engine::tween(dots_, {.time = 500, .delay = 300, .easing = bounce, .y = dotsY}),
                            moveTo(back_, 500, kBackX, std::nullopt, bounce)}));
}

void Logros::onCardTouch(int id, engine::DisplayObject& card, const engine::TouchEvent& event) {
  // Tested on each event because the focus keeps events coming after the finger has left the card;
  // the result drives the dimming and tells onRelease() where the finger was lifted.
  const bool inside = card.contentBounds().contains(event.x, event.y);
  switch (event.phase) {
    case engine::TouchPhase::Began:
      card.alpha = 0.7;
      // The swipe goes on even when the finger leaves the card.
      event.touches.setFocus(&card, event.id);
      break;
    case engine::TouchPhase::Moved:
      card.alpha = inside ? 0.7 : 1;
      break;
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Cancelled:
      card.alpha = 1;
      event.touches.releaseFocus(event.id);
      if (event.phase == engine::TouchPhase::Ended) onRelease(LogrosTouch::card, event.xStart - event.x, id, inside);
      break;
  }
}

void Logros::onRelease(LogrosTouch touch, double d, int id, bool insideCard) {
  switch (judgeLogrosRelease(touch, d, page_, insideCard, sliding_)) {
    case LogrosGesture::nextPage:
      turnTo(page_ + 1);
      break;
    case LogrosGesture::previousPage:
      turnTo(page_ - 1);
      break;
    case LogrosGesture::openDetail:
      context().id_logro = id;
      sounds().playButtonFX();
      leaveTo(scene::kLogroIndividual);
      break;
    case LogrosGesture::none:
      break;
  }
}

bool Logros::onListKey(const engine::KeyEvent& e) {
  int step = 0;
  if (e.name == "left" || e.name == "pageup") step = -1;
  else if (e.name == "right" || e.name == "pagedown") step = 1;
  if (step == 0) return false;
  // As a swipe: one page, never past either end, nothing while a slide runs; the ring goes to the
  // same row of the new page.
  const int page = page_ + step;
  if (leaving() || sliding_ || page < 1 || page > kLogrosPages) return true;
  int row = 1;
  for (int id = 1; id <= kLogroCount; ++id)
    if (cards_[id - 1] && cards_[id - 1].get() == app().focus().focused()) row = logroRow(id);
  turnTo(page);
  if (const auto& card = cards_[(page - 1) * kLogrosPorPagina + row - 1]) app().focus().focusOn(*card);
  return true;
}

void Logros::turnTo(int page) {
  page_ = page;
  context().positionLista = page;
  showPage();
  sliding_ = true;
  // Beside the entry's drop, which may still move the strip down: this one does not replace it.
  animate(moveTo(strip_, 300, stripX(page), std::nullopt, engine::easing::outBounce),
          {.onComplete = [this] { sliding_ = false; }});
}

void Logros::leave() {
  const auto bounce = engine::easing::outBounce;
  leaveTo(context().previa_story.value_or(scene::kMainmenu),
          engine::parallel({moveTo(back_, 300, -kBackX - 60, std::nullopt, bounce),
                            moveTo(dots_, 300, std::nullopt, -30.0, bounce),
                            moveTo(strip_, 300, std::nullopt, -height(), bounce)}));
}

}  // namespace quobs
