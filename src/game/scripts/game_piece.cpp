#include "game/scripts/game_piece.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/anim/presets.h"
#include "engine/app/app.h"
#include "engine/app/body_links.h"
#include "engine/physics/physics_world.h"
#include "game/palette.h"
#include "game/rules/hat_kind.h"
#include "game/scripts/dotSheet.h"

namespace quobs {

namespace {

// The hat is built kHatSettle away from its rest place; settle() takes up that difference.
constexpr double kHatStartY = MrHat::kHatRestY - MrHat::kHatSettle;
constexpr double kCountdownY = 3;
constexpr double kEggY = -5;
constexpr double kMechaDx = 5;
constexpr double kMechaDy = -5;
constexpr double kFuseTurnDeg = 120;
constexpr double kCountdownSize = 15;
constexpr double kCountdownSqueeze = 0.65;
constexpr int kBombTickMs = 1000;
constexpr double kStopHatDelayMs = 350;
constexpr double kDeadFadeMs = 1500;

engine::Color colourOf(HatKind kind) {
  const Rgb c = hatKindInfo(kind).color;
  return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b), 1};
}

std::string automationId(Cell cell, HatKind kind) {
  return "piece " + std::to_string(cell.i) + " " + std::to_string(cell.j) + " " + std::string(hatType(kind));
}

}  // namespace

MrHatArt MrHatArt::make(std::string font) {
  MrHatArt art;
  const SheetOptions options = getSheet();
  std::vector<engine::SheetFrame> frames;
  // The order of the frames must be kept, because frame() picks pictures by their index.
  for (const SheetFrame& f : options.frames) frames.push_back({f.x, f.y, f.width, f.height, std::string(f.name)});
  art.dots = std::make_shared<engine::ImageSheet>(std::string(kDotSheetPath), std::move(frames),
                                                  options.sheetContentWidth, options.sheetContentHeight);
  // Both strips are a single row: 5 frames of 45 make 225, and 7 frames of 35 make 245.
  art.smoke = engine::ImageSheet::uniform("images/game/humo.png", 45, 50, 5, 225, 50);
  art.egg = engine::ImageSheet::uniform("images/game/spriteEgg.png", 35, 45, 7, 245, 45);
  art.font = std::move(font);
  return art;
}

MrHat::MrHat(engine::App& app, engine::Group& board, const MrHatArt& art, const Piece& piece, double x, double y,
             double destinationY)
    : app_(app), art_(art), id_(piece.id), kind_(piece.kind), destinationY_(destinationY) {
  group_ = engine::Group::create(&board);
  group_->x = x;
  group_->y = y;

  engine::Sequence puff{1, 5, {}, 200, 0};
  smoke_ = engine::make<engine::Sprite>(*group_, art_.smoke, puff);
  smoke_->isVisible = false;
  smoke_->alpha = 0;

  dotBg_ = frame(*group_, "dot_bg");
  dot_ = frame(*group_, "dot");
  dot_->setFillColor(colourOf(kind_));

  if (isBomb()) {
    countdown_ = engine::make<engine::Text>(*group_, "", 0, kCountdownY, art_.font, kCountdownSize);
    countdown_->yScale = kCountdownSqueeze;
    countdown_->setFillColor(kInkOnColour);
    countdown_->id = "countdown";
  }
  hat_ = engine::Group::create(group_.get());
  hat_->y = kHatStartY;
  buildHat();
  if (isBomb()) {
    mecha_ = frame(*hat_, "mecha");
    mecha_->x = kMechaDx;
    mecha_->y = kMechaDy;
    // The fuse turns on every frame from the piece's creation.
    timerMecha_ = app_.timers().performWithDelay(
        *group_, 1,
        [m = std::weak_ptr<engine::Image>(mecha_)](const engine::TimerEvent&) {
          if (auto fuse = m.lock()) fuse->rotation = std::fmod(fuse->rotation + kFuseTurnDeg, 360.0);
        },
        engine::TimerManager::kForever);
  }

  engine::Sequence wobble{1, 7, {}, 700, 0};
  egg_ = engine::make<engine::Sprite>(*group_, art_.egg, wobble);
  egg_->y = kEggY;
  egg_->isVisible = false;

  setCell(piece.cell());
}

std::shared_ptr<engine::Image> MrHat::frame(engine::Group& parent, const std::string& name) {
  // A name the sheet does not know falls back to frame 1, so it shows as a wrong picture and not
  // as an error.
  const int n = getFrameIndex(name).value_or(1);
  return engine::make<engine::Image>(parent, art_.dots, n);
}

// Reads kind_, so that must be set first. The background is kept in hatBg_ because the highlights
// recolour it; the hat's own picture is not needed again.
void MrHat::buildHat() {
  const std::string name(hatKindInfo(kind_).name);
  hatBg_ = frame(*hat_, "bg_" + name);
  frame(*hat_, name);
}

// Also called with the unchanged cell when the kind or the egg state changes, to rewrite the id:
// an egg in column 3, row 4 becomes "piece 3 4 egg".
void MrHat::setCell(Cell cell) {
  cell_ = cell;
  group_->id = automationId(cell, kind_);
  if (isEgg_) group_->id = "piece " + std::to_string(cell.i) + " " + std::to_string(cell.j) + " egg";
}

engine::Motion MrHat::settle() const {
  return engine::tween(hat_, {.time = kFallMs, .easing = engine::easing::outBounce, .y = kHatRestY});
}

void MrHat::startDown(std::function<void()> landed) {
  fallTo(destinationY_, std::move(landed));
  // Settling lasts as long as the fall but starts 350 ms later, so the hat is still moving when
  // landed is called.
  app_.tweens().run(*group_, engine::sequence({engine::wait(kStopHatDelayMs), settle()}));
}

// The callback is tied to completion only, so a fall cut short by a later move does not report a
// landing.
void MrHat::fallTo(double destinationY, std::function<void()> landed) {
  destinationY_ = destinationY;
  // A piece still falling from an earlier refill goes on from where it is to the new place.
  if (fall_) app_.tweens().cancel(fall_);
  fall_ = app_.tweens().run(
      *group_, engine::tween(group_, {.time = kFallMs, .easing = engine::easing::outBounce, .y = destinationY}),
      {.onComplete = std::move(landed)});
}

// Shares fall_ with fallTo(), so whichever of the two is called last decides where the piece goes.
void MrHat::slideTo(double x, double destinationY) {
  destinationY_ = destinationY;
  if (fall_) app_.tweens().cancel(fall_);
  fall_ = app_.tweens().run(
      *group_,
      engine::tween(group_, {.time = kShuffleMs, .easing = engine::easing::outElastic, .x = x, .y = destinationY}));
}

void MrHat::stopHat() { app_.tweens().run(*group_, settle()); }

void MrHat::tintBackgrounds(engine::Color colour) {
  dotBg_->setFillColor(colour);
  hatBg_->setFillColor(colour);
}

void MrHat::activeMrHat() {
  if (isBomb()) {
    tintBackgrounds(kAlarmRed);
    return;
  }
  dot_->setFillColor(kPaper);
  dot_->alpha = 0.5;
  tintBackgrounds(colourOf(kind_));
}

void MrHat::desactiveMrHat() {
  dot_->setFillColor(colourOf(kind_));
  dot_->alpha = 1;
  // A bomb counting in dark red keeps its warning colour.
  if (isBomb() && darkRed_) {
    tintBackgrounds(kFuseRed);
    return;
  }
  tintBackgrounds(kPaper);
}

void MrHat::setGrey(bool grey) {
  dot_->setGrayscale(grey);
  for (const auto& layer : hat_->children()) {
    // A bomb's fuse is a child of the hat and turns grey with it; children that are not images are
    // passed over.
    if (auto* picture = dynamic_cast<engine::Image*>(layer.get())) picture->setGrayscale(grey);
  }
}

void MrHat::errorToDestroy() { app_.tweens().run(*group_, engine::presets::springBack(group_, 0.5, 500)); }

// Ticks once a second, kBombTicks times at most, and does nothing for other kinds. The tick
// carries no number: the caller works out the value and gives it to showCountdown().
void MrHat::activeBomb(std::function<void()> tick) {
  if (!isBomb()) return;
  timerBomb_ = app_.timers().performWithDelay(
      *group_, kBombTickMs, [tick = std::move(tick)](const engine::TimerEvent&) { tick(); }, kBombTicks);
}

void MrHat::showCountdown(int shown, bool darkRed) {
  if (!countdown_) return;
  countdown_->setText(shown > 0 ? std::to_string(shown) : "");
  if (darkRed && !darkRed_) {
    darkRed_ = true;
    countdown_->setFillColor(kFuseRed);
    // The automation tree carries no colours, so the id says it.
    countdown_->id = "countdown dark red";
    tintBackgrounds(kFuseRed);
  }
}

void MrHat::pauseCountdown() {
  if (timerBomb_) app_.timers().pause(timerBomb_);
}

void MrHat::resumeCountdown() {
  if (timerBomb_) app_.timers().resume(timerBomb_);
}

void MrHat::holdFuse(bool held) {
  if (!timerMecha_) return;
  if (held) app_.timers().pause(timerMecha_);
  else app_.timers().resume(timerMecha_);
}

void MrHat::stopBombTimers() {
  if (timerMecha_) app_.timers().cancel(timerMecha_);
  if (timerBomb_) app_.timers().cancel(timerBomb_);
  // 0 means no timer, so pausing, resuming or stopping again after this does nothing.
  timerMecha_ = timerBomb_ = 0;
}

void MrHat::deadHat(int forceX, int torque) {
  group_->id.clear();
  dot_->isVisible = false;
  dotBg_->isVisible = false;
  if (countdown_) countdown_->isVisible = false;
  stopBombTimers();

  // The hat flies off as a sensor body: it collides with nothing and tumbles down under gravity.
  engine::BodyDef def;
  // The body lives in content coordinates, not in the group's, so the hat's place on screen is
  // read before the body takes it over.
  def.x = hat_->contentX();
  def.y = hat_->contentY();
  engine::ShapeDef shape;
  // A side shorter than 1 is raised to 1, so the shape cannot have an empty extent.
  shape.width = std::max(hat_->width(), 1.0);
  shape.height = std::max(hat_->height(), 1.0);
  shape.density = 0.3;
  shape.friction = 1;
  shape.bounce = 1;
  shape.isSensor = true;
  auto body = app_.physics().createBody(def, {shape});
  // Negative y is upwards: the hat is first kicked up, and sideways by forceX.
  body->applyForceToCenter(forceX, -50);
  body->applyTorque(torque);
  app_.bodies().attach(hat_, body);
  hat_->alpha = 0.7;
  group_->toBack();

  smoke_->setFillColor(colourOf(kind_));
  smoke_->isVisible = true;
  smoke_->alpha = 1;
  smoke_->play();
  app_.tweens().run(*group_, engine::parallel({engine::tween(smoke_, {.time = 250, .alpha = 0.0}),
                                               engine::presets::fadeAway(group_, kDeadFadeMs)}));
}

void MrHat::desactiveBomb() {
  group_->id.clear();
  group_->toBack();
  if (mecha_) mecha_->isVisible = false;
  if (countdown_) countdown_->isVisible = false;
  stopBombTimers();

  // It shrinks away and then hides its dot, while it fades out and is removed.
  auto shrink =
      engine::tween(group_, {.time = 500, .easing = engine::easing::outBounce, .xScale = 0.01, .yScale = 0.01});
  app_.tweens().run(
      *group_,
      engine::parallel({engine::sequence({shrink, engine::call([dot = dot_.get()] { dot->isVisible = false; })}),
                        engine::presets::fadeAway(group_, kDeadFadeMs)}));
}

// The piece stays on the board; only the parts that belong to a bomb are hidden and stopped.
void MrHat::endGameHat() {
  if (countdown_) countdown_->isVisible = false;
  if (mecha_) mecha_->isVisible = false;
  stopBombTimers();
}

}  // namespace quobs

namespace quobs {

void MrHat::activeEgg() {
  // Set before setCell(), which reads it to build the id. kind_ is left alone, so the piece can
  // hatch as what it was.
  isEgg_ = true;
  setCell(cell_);
  dot_->isVisible = false;
  dotBg_->isVisible = false;
  hat_->isVisible = false;
  egg_->isVisible = true;
  egg_->play();
  app_.tweens().run(*group_, engine::presets::springBack(egg_, 1.5, 1000), {.replace = true});
}

void MrHat::desactiveEgg() {
  isEgg_ = false;
  setCell(cell_);
  app_.tweens().cancelAll(*egg_);
  egg_->pause();
  egg_->isVisible = false;
  dot_->isVisible = true;
  dotBg_->isVisible = true;
  hat_->isVisible = true;
}

void MrHat::cloneMrHat(HatKind kind) {
  if (isBomb() || kind == HatKind::bomba) return;
  kind_ = kind;
  dot_->setFillColor(colourOf(kind_));
  dot_->alpha = 1;
  // The new hat goes straight to its settled place.
  app_.tweens().cancelAll(*hat_);
  hat_->removeAll();
  buildHat();
  hat_->y = kHatRestY;
  tintBackgrounds(kPaper);
  setCell(cell_);
  app_.tweens().run(*group_, engine::presets::springBack(group_, 1.5, 1000));
}

}  // namespace quobs
