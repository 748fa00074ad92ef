#include "game/scripts/ranking.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/app/app.h"
#include "engine/display/image_sheet.h"
#include "engine/display/text.h"
#include "engine/input/touch.h"
#include "game/palette.h"
#include "game/scene_context.h"
#include "game/scene_names.h"
#include "game/scripts/data/database.h"

namespace quobs {

namespace {

constexpr double kPanelH = 300;
constexpr double kBarGap = 10;
constexpr double kBarH = 44;
constexpr double kPageH = kPanelH + kBarGap + kBarH;
// The panel's centre on its page, whose origin is the middle of panel and bar together.
constexpr double kPanelY = -kPageH / 2 + kPanelH / 2;
constexpr double kBarY = kPageH / 2 - kBarH / 2;
// The mode icon sits inside the panel, above the first row.
constexpr double kIconBelowTop = 30;
constexpr double kFirstRow = -87;
constexpr double kRowStep = 23;
constexpr double kNameDx = 65;
constexpr double kInset = 15;
// The least space between a row's texts.
constexpr double kGap = 8;
constexpr double kTextSize = 16;
constexpr double kSlideMs = 300;
constexpr double kRiseMs = 500;
constexpr double kLeaveMs = 200;
constexpr double kBackX = 60;
constexpr double kBackY = 40;
constexpr double kDotStep = 22;
constexpr double kDotRadius = 6;
constexpr int kRows = 10;

const char* modeWord(int modo) { return modo == 1 ? "moves" : "time"; }

// One line of place, name and score across a panel of width w, in colour.
std::shared_ptr<engine::Group> line(engine::Group& parent, double w, double y, const std::string& place,
                                    const std::string& name, const std::string& score, const std::string& font,
                                    engine::Color colour) {
  auto group = engine::Group::create(&parent);
  group->y = y;
  const double left = -w / 2 + kInset;
  auto put = [&](const std::string& s, double anchorX, bool alignRight, double room) {
    auto t = engine::make<engine::Text>(*group, s, 0, 0, font, kTextSize);
    t->setFillColor(colour);
    // A nickname of twelve wide letters would run into the score: it is narrowed to its room.
    if (t->width() > room) t->xScale = room / t->width();
    const double half = t->width() * t->xScale / 2;
    // Texts are centred on their position: shift by half the drawn width to align an edge.
    t->x = alignRight ? anchorX - half : anchorX + half;
    return half * 2;
  };
  const double right = w / 2 - kInset;
  put(place, left, false, kNameDx - kGap);
  const double scoreWidth = put(score, right, true, w);
  put(name, left + kNameDx, false, right - scoreWidth - kGap - (left + kNameDx));
  return group;
}

}  // namespace

void Ranking::load() { firstPage_ = context().modo.value_or(1) == 0 ? 1 : 0; }

void Ranking::create() {
  panels_[0].modo = 1;
  panels_[1].modo = 0;
  image(view(), GwsRow::bg, width() / 2, height() / 2);

  engine::SwipeStripOptions options;
  options.width = width();
  options.height = kPageH;
  options.id = "ranking strip";
  // d = start minus end: only a swipe longer than 2 turns a panel, however slow.
  const double beyondTwo = std::nextafter(2.0, std::numeric_limits<double>::infinity());
  options.thresholds = {beyondTwo, beyondTwo, 0};
  options.slideMs = kSlideMs;
  options.easing = engine::easing::outBounce;
  options.dots = false;
  strip_ = engine::SwipeStrip::create(view(), app().tweens(), app().clock(), options, width() / 2, height() / 2);
  for (Panel& panel : panels_) buildPanel(strip_->addPage(), panel);
  strip_->goTo(firstPage_, false);
  strip_->onPageChosen([this](int page) { showDots(page); });

  dots_ = engine::Group::create(&view());
  dots_->y = height() / 2 + kPageH / 2 + 25;
  for (int i = 0; i < 2; ++i) {
    dotList_[i] = engine::make<engine::Circle>(*dots_, width() / 2 + (i - 0.5) * kDotStep, 0, kDotRadius);
    dotList_[i]->setFillColor(kPageDot);
    dotList_[i]->id = "ranking dot " + std::to_string(i + 1);
  }
  showDots(firstPage_);
  back_ = backPill(-kBackX, kBackY, [this] { leave(); });
}

void Ranking::buildPanel(engine::Group& page, Panel& panel) {
  const double w = width() - 70;
  const std::string word = modeWord(panel.modo);
  auto back = engine::make<engine::RoundedRect>(page, 0, kPanelY, w, kPanelH, 20);
  back->setFillColor(kListPanel);
  back->alpha = 0.7;
  back->id = "ranking panel " + word;
  image(page, panel.modo == 1 ? GwsRow::btnMove2 : GwsRow::btnTime2, 0, kPanelY - kPanelH / 2 + kIconBelowTop);

  auto sheet = engine::ImageSheet::uniform("images/menu/sprite_loading.png", 64, 64, 8, 512, 64);
  auto spinner = engine::make<engine::Sprite>(page, sheet, engine::Sequence{1, 8, {}, 1000, 0});
  spinner->y = kPanelY;
  spinner->xScale = spinner->yScale = 0.5;
  spinner->alpha = 0.7;
  spinner->id = "ranking spinner " + word;
  // Every touch event on a spinner of an undrawn panel asks again: down, moves and lift alike.
  spinner->setTouchListener([this, &panel](const engine::TouchEvent&) {
    if (!panel.drawn && !leaving()) fetch(panel);
    return true;
  });
  // The keyboard asks again too: Enter on the ringed spinner.
  spinner->focusable = true;
  panel.spinner = spinner;
  panel.rows = engine::Group::create(&page);
  panel.rows->y = kPanelY;

  auto bar = engine::make<engine::RoundedRect>(page, 0, kBarY, w, kBarH, kBarH / 2);
  bar->setFillColor(kListPanel);
  bar->alpha = 0.7;
  panel.own = engine::Group::create(&page);
  panel.own->y = kBarY;
  panel.own->id = "ranking own " + word;
}

void Ranking::enter() {
  app().scenes().removeAll();
  for (Panel& panel : panels_) panel.spinner->play();

  const GlobalRow& global = database().getGlobal();
  if (global.validar_record.value_or(0) == 0) {
    // Moves first; only a stored time record lets the lists come, and the client marks it confirmed.
    ranking().submitRecord(global.record_move.value_or(0), 1);
    ranking().submitRecord(global.record_time.value_or(0), 0, *this, [this](bool stored) {
      if (!stored || leaving()) return;
      fetch(panelOf(1));
      fetch(panelOf(0));
    });
  } else {
    fetch(panelOf(1));
    fetch(panelOf(0));
  }

  const auto bounce = engine::easing::outBounce;
  strip_->y = height() + kPageH / 2;
  const double dotsY = dots_->y;
  dots_->y = -30;
  animate(engine::parallel({moveTo(strip_, kRiseMs, std::nullopt, height() / 2, bounce),
                            moveTo(dots_, kSlideMs, std::nullopt, dotsY, bounce),
                            moveTo(back_, kSlideMs, kBackX, std::nullopt, bounce)}));
}

void Ranking::fetch(Panel& panel) {
  ranking().fetchTopTen(panel.modo, *this, [this, &panel](const TopTenAnswer& answer) {
    // The owner rule drops answers for a destroyed screen; this drops those during the way out.
    if (leaving()) return;
    draw(panel, answer);
  });
}

void Ranking::draw(Panel& panel, const TopTenAnswer& answer) {
  const double w = width() - 70;
  const std::string word = modeWord(panel.modo);
  panel.rows->removeAll();
  for (int i = 1; i <= kRows; ++i) {
    const bool listed = i <= static_cast<int>(answer.records.size());
    const std::string name = listed ? answer.records[i - 1].user : "Player";
    const std::string score = listed ? std::to_string(answer.records[i - 1].record) : "100";
    auto row = line(*panel.rows, w, kFirstRow + (i - 1) * kRowStep, std::to_string(i) + ".", name, score, font(),
                    kInk);
    row->id = "ranking " + word + " " + std::to_string(i);
  }
  panel.spinner->pause();
  panel.spinner->isVisible = false;
  panel.drawn = true;

  panel.own->removeAll();
  // A player the service does not list: the nickname, with dashes for place and score.
  const bool listed = answer.record && answer.position;
  const std::string place = listed ? std::to_string(*answer.position + 1) + "." : "-";
  const std::string name = listed ? answer.record->user : database().getGlobal().nick;
  const std::string score = listed ? std::to_string(answer.record->record) : "-";
  line(*panel.own, w, 0, place, name, score, font(), kOwnEntryInk);
}

void Ranking::showDots(int page) {
  for (int i = 0; i < 2; ++i) {
    const bool current = i == page;
    dotList_[i]->xScale = dotList_[i]->yScale = current ? 1.2 : 0.8;
    dotList_[i]->alpha = current ? 0.7 : 0.5;
  }
}

void Ranking::leave() {
  const auto bounce = engine::easing::outBounce;
  leaveTo(app().scenes().previousName().value_or(scene::kMainmenu),
          engine::parallel({moveTo(back_, kLeaveMs, -kBackX, std::nullopt, bounce),
                            moveTo(dots_, kLeaveMs, std::nullopt, -30.0, bounce),
                            moveTo(strip_, kLeaveMs, std::nullopt, height() + kPageH, bounce)}));
}

}  // namespace quobs
