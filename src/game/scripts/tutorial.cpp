#include "game/scripts/tutorial.h"

#include <string>

#include "engine/app/app.h"
#include "engine/physics/physics_world.h"
#include "game/rules/board_geometry.h"
#include "game/scene_names.h"
#include "game/scripts/fxsounds.h"

namespace quobs {

namespace {

TutoTouch tutoTouch(engine::TouchPhase phase) {
  switch (phase) {
    case engine::TouchPhase::Began:
      return TutoTouch::began;
    case engine::TouchPhase::Moved:
      return TutoTouch::moved;
    case engine::TouchPhase::Ended:
      return TutoTouch::ended;
    case engine::TouchPhase::Cancelled:
      break;
  }
  // Cancelled leaves the switch by break, so a phase outside the enum also ends up here as
  // cancelled.
  return TutoTouch::cancelled;
}

// "tuto piece I J KIND", KIND "grey" while greyed.
std::string automationId(const TutoPiece& piece) {
  const std::string kind = piece.greyed() ? "grey" : std::string(hatType(piece.kind));
  return "tuto piece " + std::to_string(piece.cell.i) + " " + std::to_string(piece.cell.j) + " " + kind;
}

}  // namespace

Tutorial::Tutorial(const ScreenServices& services, TutoBoard board, const char* next)
    : Screen(services), board_(std::move(board)), next_(next) {}

void Tutorial::load() {
  app().scenes().removeAll();
  app().physics().setPaused(false);
}

void Tutorial::create() {
  image(view(), GwsRow::bg, width() / 2, height() / 2);
  art_ = MrHatArt::make(font());
  pieces_ = engine::Group::create(&view());
  pieces_->id = "tuto board";
  const auto& pieces = board_.pieces();
  for (int k = 0; k < static_cast<int>(pieces.size()); ++k) {
    const TutoPiece& p = pieces[k];
    const Piece look{.id = k + 1, .i = p.cell.i, .j = p.cell.j, .kind = p.kind};
    auto hat = std::make_unique<MrHat>(app(), *pieces_, art_, look, pieceRestX(p.cell.i, width()), kNewPieceY,
                                       pieceRestY(p.cell.j, height()));
    // Touchable from the start, even while falling.
    hat->group().setTouchListener([this, k](const engine::TouchEvent& e) { return onTouch(k, e); });
    hats_.push_back(std::move(hat));
  }
  showPieces();
  cursor_ = std::make_unique<BoardCursor>(app(), *this, *pieces_);

  panel_ = makeTutoPanel(view(), width() / 2, panelLines(), text("tutorial", "seguimos"), fontBold());
  // The panel waits above the screen and takes no touches until it has landed.
  pressButton(*panel_, [this] { leave(); }, {.inReach = [this] { return panelLanded_; }});
}

void Tutorial::enter() {
  for (auto& hat : hats_) hat->startDown({});
}

// The board judges the touch from the piece index, the phase and whether the point is inside; the
// result tells the caller if the touch was used.
bool Tutorial::onTouch(int index, const engine::TouchEvent& event) {
  MrHat& hat = *hats_[index];
  const bool inside = hat.group().contentBounds().contains(event.x, event.y);
  const TutoStep step = board_.touch(index, tutoTouch(event.phase), inside);
  if (step.takeFocus) event.touches.setFocus(event.target, event.id);
  if (step.releaseFocus) event.touches.releaseFocus(event.id);
  if (!step.removed.empty()) {
    playRemoval();
    for (int k : step.removed) {
      // The listener goes first, so a hat on its way out no longer sends its index to the board.
      hats_[k]->group().setTouchListener(nullptr);
      hats_[k]->deadHat(app().random().range(-20, 20), app().random().range(-12, 12));
    }
  }
  // A drop names just a row, so the hat changes height and keeps its column.
  for (const TutoDrop& drop : step.drops) hats_[drop.index]->fallTo(pieceRestY(drop.toRow, height()), {});
  if (step.changed) showPieces();
  if (step.finished) releasePanel();
  return step.consumed;
}

// Rewrites looks and ids from the board's whole state, so callers need not know which pieces
// changed. Removed hats are left as deadHat has them.
void Tutorial::showPieces() {
  const auto& pieces = board_.pieces();
  for (int k = 0; k < static_cast<int>(pieces.size()); ++k) {
    const TutoPiece& p = pieces[k];
    if (p.removed) continue;
    MrHat& hat = *hats_[k];
    if (p.marked) {
      hat.activeMrHat();
    } else {
      hat.desactiveMrHat();
    }
    hat.setGrey(p.greyed());
    hat.group().id = automationId(p);
  }
}

void Tutorial::releasePanel() {
  animate(panelDropIn(panel_, height()), {.onComplete = [this] { panelLanded_ = true; }, .replace = true});
}

void Tutorial::leave() {
  leaveTo(next_, panelDropOut(panel_, height()));
}

Tutorial1::Tutorial1(const ScreenServices& services) : Tutorial(services, TutoBoard::tutorial1(), scene::kTutorial2) {}

// The music starts here and not in the base class, so Tutorial2, which inherits enter, does not
// start it again.
void Tutorial1::enter() {
  sounds().playMusic();
  Tutorial::enter();
}

std::vector<PanelLine> Tutorial1::panelLines() const { return {{text("tutorial", "good"), 30}}; }

void Tutorial1::playRemoval() { sounds().playExplosion(); }

Tutorial2::Tutorial2(const ScreenServices& services)
    : Tutorial(services, TutoBoard::tutorial2(), scene::kSelectnick) {}

std::vector<PanelLine> Tutorial2::panelLines() const {
  return {{text("tutorial", "tuto1"), 24}, {text("tutorial", "tuto2"), 15, true}, {text("tutorial", "tuto3"), 15, true}};
}

void Tutorial2::playRemoval() {
  sounds().playExplosion();
  sounds().playExplosion2();
}

}  // namespace quobs
