#include "game/scripts/game_board.h"

#include <algorithm>
#include <vector>

#include "engine/app/app.h"
#include "game/rules/board_geometry.h"
#include "game/scripts/fxsounds.h"
#include "game/scripts/game_flash.h"

namespace quobs {

// `sounds` may be null and any hook may be empty: both are tested before use. The app, partida and
// flash must outlive the board.
GameBoard::GameBoard(engine::App& app, engine::Group& group, Partida& partida, GameFlash& flash,
                     FxSounds* sounds, MrHatArt art, GameBoardHooks hooks)
    : app_(app),
      group_(group),
      partida_(partida),
      flash_(flash),
      sounds_(sounds),
      art_(std::move(art)),
      hooks_(std::move(hooks)) {}

double GameBoard::restX(int i) const { return pieceRestX(i, app_.content().width); }
double GameBoard::restY(int j) const { return pieceRestY(j, app_.content().height); }

Armed GameBoard::armed() const { return hooks_.armed ? hooks_.armed() : Armed::none; }

std::shared_ptr<MrHat> GameBoard::addPiece(const Piece& piece, double startY) {
  auto hat = std::make_shared<MrHat>(app_, group_, art_, piece, restX(piece.i), startY, restY(piece.j));
  installTouch(*hat);
  // A bomb that arrives while the board is hidden (a landing refilled its column) waits too.
  if (hidden_) hat->holdFuse(true);
  pieces_[piece.id] = hat;
  return hat;
}

// Pieces of all rows are created at the same height, kNewPieceY; startAll later sends them down to
// their own rows.
void GameBoard::build() {
  for (int i = 1; i <= kBoardSize; ++i) {
    for (int j = 1; j <= kBoardSize; ++j) addPiece(partida_.board().at({i, j}), kNewPieceY);
  }
}

void GameBoard::startAll() {
  for (auto& [id, hat] : pieces_) {
    const int pieceId = id;
    hat->startDown([this, pieceId] { onFallEnded(pieceId); });
    hat->activeBomb([this, pieceId] { onBombTick(pieceId); });
  }
}

// Goes from cell to id to piece, so it answers for the board as the rules have it now, not for
// where a piece is drawn. Null when that id has no piece on screen.
MrHat* GameBoard::at(Cell cell) const {
  auto it = pieces_.find(partida_.board().at(cell).id);
  return it == pieces_.end() ? nullptr : it->second.get();
}

void GameBoard::installTouch(MrHat& hat) {
  const int id = hat.id();
  hat.group().setTouchListener([this, id](const engine::TouchEvent& e) { return onTouch(id, e); });
}

void GameBoard::highlight(const CellList& cells) {
  for (Cell cell : cells) {
    if (MrHat* hat = at(cell)) hat->activeMrHat();
  }
}

// Drops the selection in the rules and on screen together. Bombs are passed over, so a caller that
// wants a bomb's highlight gone must call desactiveMrHat on it directly.
void GameBoard::clearMarks() {
  partida_.deselect();
  for (auto& [id, hat] : pieces_) {
    if (hat->isBomb()) continue;
    hat->desactiveMrHat();
    hat->isTouch = false;
  }
}

bool GameBoard::onTouch(int id, const engine::TouchEvent& event) {
  auto it = pieces_.find(id);
  const std::optional<Cell> cell = partida_.board().find(id);
  // A piece that died or was defused takes no touches: they go to what lies beneath.
  if (it == pieces_.end() || !cell) return false;
  MrHat& hat = *it->second;
  const bool lifted = event.phase == engine::TouchPhase::Ended || event.phase == engine::TouchPhase::Cancelled;

  if (partida_.tabla().isBlock || partida_.ended()) {
    // Ignored, but a finger lifted now ends the piece's touch and drops its selection, so no
    // stale state or highlight stays behind.
    if (lifted && hat.isFocus) {
      event.touches.releaseFocus(event.id);
      hat.isFocus = false;
      clearMarks();
    }
    return true;
  }

  // With a power-up armed, or on a bomb, just the touched piece lights up and no group is
  // selected.
  const bool selects = armed() == Armed::none && !hat.isBomb();
  switch (event.phase) {
    case engine::TouchPhase::Began:
      // The focus keeps this finger's events coming here after it leaves the piece, which is why
      // Moved tests the bounds.
      event.touches.setFocus(event.target, event.id);
      hat.isFocus = hat.isTouch = true;
      hat.activeMrHat();
      if (selects) highlight(partida_.select(*cell, armed()));
      break;
    case engine::TouchPhase::Moved: {
      if (!hat.isFocus) break;
      const bool inside = hat.group().contentBounds().contains(event.x, event.y);
      if (!inside) {
        // Done on the piece itself as well, since clearMarks skips it when it is a bomb.
        hat.desactiveMrHat();
        clearMarks();
        hat.isTouch = false;
      } else {
        hat.activeMrHat();
        // Selecting again on the way back in restores what sliding out cleared: press, slide off,
        // slide back and lift still counts as a release on the piece.
        if (selects) highlight(partida_.select(*cell, armed()));
        hat.isTouch = true;
      }
      break;
    }
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Cancelled:
      if (!hat.isFocus) break;
      event.touches.releaseFocus(event.id);
      hat.isFocus = false;
      // isTouch can be false though the finger never left: a blast or a defused bomb calls
      // clearMarks in mid-press, and lifting then plays no move.
      if (!hat.isTouch || event.phase == engine::TouchPhase::Cancelled) {
        clearMarks();
        break;
      }
      // Nothing may use `hat` after this call, as a removal can erase the piece from the map.
      onRelease(*cell, hat);
      break;
  }
  return true;
}

void GameBoard::onRelease(Cell cell, MrHat& hat) {
  const ReleaseOutcome out = partida_.release(cell, armed());
  switch (out.kind) {
    case ReleaseKind::ignored:
      clearMarks();
      break;
    case ReleaseKind::bombTouch:
      if (out.disarm != Armed::none && hooks_.disarm) hooks_.disarm(out.disarm);
      if (sounds_) sounds_->playExplosionBomba();
      playRemoval(*out.removal);
      break;
    case ReleaseKind::atomizeUse:
      if (sounds_) sounds_->playExplosion();
      // Without a removal the power-up is not spent, though the sound has played.
      if (!out.removal) break;
      // Spent before the removal plays out, so a removal that ends the game hands on a tally
      // that already counts it.
      if (hooks_.atomizeUsed) hooks_.atomizeUsed();
      playRemoval(*out.removal);
      break;
    case ReleaseKind::cloneUse:
      if (hooks_.cloneTouched) hooks_.cloneTouched(out.touchedKind);
      break;
    case ReleaseKind::groupRemoval:
      if (sounds_) sounds_->playExplosion();
      if (out.combo) {
        // This plays on another channel than playExplosion, so the pop and the burst are heard
        // together.
        if (sounds_) sounds_->playExplosion2();
        flash_.flashCombo();
      }
      playRemoval(*out.removal);
      break;
    case ReleaseKind::error:
      if (sounds_) sounds_->playError();
      hat.errorToDestroy();
      flash_.flashError();
      clearMarks();
      break;
  }
}

void GameBoard::onBombTick(int id) {
  const BombTickOutcome out = partida_.bombTick(id, armed());
  // The new count is shown first, even on the tick that sets off the blast, while the piece is
  // still in the map.
  if (auto it = pieces_.find(id); it != pieces_.end()) it->second->showCountdown(out.tick.shown, out.tick.darkRed);
  if (!out.blast) return;
  if (out.disarm != Armed::none && hooks_.disarm) hooks_.disarm(out.disarm);
  if (sounds_) sounds_->playExplosionBomba();
  // The rules dropped a selection the player is holding; the screen drops its highlight.
  clearMarks();
  playRemoval(*out.blast);
}

// The order matters. The score hook runs before onEnded, so the last points are on display when
// the game closes, and onEnded comes after the refill because its handler calls endGameHat, which
// must reach the pieces that have just entered.
void GameBoard::playRemoval(const Removal& removal) {
  playDestruction(removal.destruction);
  if (hooks_.onScore) hooks_.onScore(removal.score);
  playRefill(removal.refill);
  if (removal.ended && hooks_.onEnded) hooks_.onEnded();
}

void GameBoard::playDestruction(const Destruction& destruction) {
  for (const RemovedPiece& removed : destruction.removed) {
    auto it = pieces_.find(removed.piece.id);
    if (it == pieces_.end()) continue;
    it->second->deadHat(removed.forceX, removed.torque);
    pieces_.erase(it);
  }
  if (destruction.flashBomb) flash_.flashBomb();
}

void GameBoard::playRefill(const Refill& refill) {
  for (const PieceMove& move : refill.moves) {
    auto it = pieces_.find(move.id);
    if (it == pieces_.end()) continue;
    const int id = move.id;
    it->second->setCell({move.i, move.toJ});
    it->second->fallTo(restY(move.toJ), [this, id] { onFallEnded(id); });
  }
  // The new pieces of a column enter as one stack, lowest first, each a cell above the one
  // below it and the lowest a cell above whatever the column still holds up there: falling the
  // same distance in the same time, they keep a cell apart all the way down. Each goes behind
  // the pieces below it, whose hats reach up into the cell above.
  std::vector<Piece> entering = refill.entered;
  // Row numbers grow downwards, so a descending sort puts the lowest piece first. Columns may be
  // mixed in the list, since stackTop keeps a separate height for each.
  std::stable_sort(entering.begin(), entering.end(),
                   [](const Piece& a, const Piece& b) { return a.j > b.j; });
  std::map<int, double> stackTop;
  for (const Piece& piece : entering) {
    auto top = stackTop.find(piece.i);
    if (top == stackTop.end()) top = stackTop.emplace(piece.i, columnTop(piece.i)).first;
    // With nothing above the entry height, columnTop gives kNewPieceY + kCellPitch, so three new
    // pieces start at kNewPieceY, then one and two pitches higher. If a piece still hangs one
    // pitch above kNewPieceY, the first starts two pitches above it.
    top->second = std::min(kNewPieceY, top->second - kCellPitch);
    auto hat = addPiece(piece, top->second);
    hat->group().toBack();
    const int id = piece.id;
    hat->startDown([this, id] { onFallEnded(id); });
    hat->activeBomb([this, id] { onBombTick(id); });
    // A bomb that arrives while the game is paused (a landing refilled its column) waits too.
    if (paused_) hat->pauseCountdown();
  }
}

// Smallest y, meaning the highest point, among the column's pieces where they are drawn at this
// moment, even in mid-fall. It must be read before the column's first new piece is added, or that
// piece would count too.
double GameBoard::columnTop(int i) const {
  double top = kNewPieceY + kCellPitch;
  for (const auto& [id, hat] : pieces_) {
    const std::optional<Cell> cell = partida_.board().find(id);
    if (cell && cell->i == i) top = std::min(top, hat->group().y);
  }
  return top;
}

// The cell is looked up afresh, as the piece may have moved or gone since its fall began. Only the
// bottom row can defuse. The refill's falls report here again, so if a bomb in row 6 is defused
// and another drops from row 5 into its place, that landing handles the second one.
void GameBoard::onFallEnded(int id) {
  const std::optional<Cell> cell = partida_.board().find(id);
  if (!cell || cell->j != kBoardSize) return;
  std::optional<DefusedBomb> landing = partida_.landedInBottomRow(cell->i);
  if (!landing) return;
  if (sounds_) sounds_->playDesactivarBombas();
  clearMarks();
  if (auto it = pieces_.find(landing->bomb.id); it != pieces_.end()) {
    it->second->desactiveBomb();
    pieces_.erase(it);
  }
  playRefill(landing->refill);
}

// Plays the bombs in the order given, so a later refill finds the pieces an earlier one added.
void GameBoard::playDefused(const std::vector<DefusedBomb>& defused) {
  clearMarks();
  for (const DefusedBomb& d : defused) {
    if (auto it = pieces_.find(d.bomb.id); it != pieces_.end()) {
      it->second->desactiveBomb();
      pieces_.erase(it);
    }
    playRefill(d.refill);
  }
}

// Ids stay the same, so the map needs no change. The slide is given no landing callback, so it
// does not lead to onFallEnded.
void GameBoard::playShuffle(const std::vector<Relocation>& moved) {
  for (const Relocation& r : moved) {
    auto it = pieces_.find(r.id);
    if (it == pieces_.end()) continue;
    it->second->setCell(r.to);
    it->second->slideTo(restX(r.to.i), restY(r.to.j));
  }
}

void GameBoard::showEggs(const CellList& cells) {
  for (Cell cell : cells) {
    if (MrHat* hat = at(cell)) hat->activeEgg();
  }
}

// Without a `kind` the eggs go and the pieces keep theirs. The closing loop takes the highlight
// off bombs too, unlike clearMarks, and leaves the selection in the rules alone.
void GameBoard::hatchEggs(const CellList& cells, std::optional<HatKind> kind) {
  for (Cell cell : cells) {
    MrHat* hat = at(cell);
    if (!hat) continue;
    if (kind) hat->cloneMrHat(*kind);
    hat->desactiveEgg();
  }
  for (auto& [id, hat] : pieces_) hat->desactiveMrHat();
}

// The flag outlasts this loop so that bombs entering during the pause are held as well; playRefill
// reads it.
void GameBoard::pauseTimerBomb() {
  paused_ = true;
  for (auto& [id, hat] : pieces_) hat->pauseCountdown();
}

void GameBoard::resumeTimerBomb() {
  paused_ = false;
  for (auto& [id, hat] : pieces_) hat->resumeCountdown();
}

void GameBoard::setShown(bool shown) {
  hidden_ = !shown;
  group_.isVisible = shown;
  for (auto& [id, hat] : pieces_) hat->holdFuse(hidden_);
}

void GameBoard::endGameHat() {
  for (auto& [id, hat] : pieces_) hat->endGameHat();
}

}  // namespace quobs
