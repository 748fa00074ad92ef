/*
 * Turns touches, timer ticks and landings into changes to one board, one tally and one budget held
 * for the whole game. Removals by group, atomize or blast differ in how pieces get marked, then
 * meet in destroyAndRefill, which destroys, scores, refills and ends a moves game on its last
 * move. Defusing bypasses that path, so it neither scores nor spends a move. A time game runs out
 * through clockTick instead, and once ended_ is set no operation here removes a piece.
 */
#include "game/rules/partida.h"

namespace quobs {

// board_ keeps a reference to the tally, so tabla_ must be declared, and therefore built, before
// it.
Partida::Partida(const PartidaConfig& config, RandomSource& random)
    : modo_(config.modo),
      tabla_(std::make_shared<TablaPartida>()),
      budget_(config.budget, config.premioCaja),
      board_(*tabla_, random, config.modo) {
  board_.fillInitial();
}

CellList Partida::select(Cell cell, Armed armed) {
  if (ended_ || tabla_->isBlock || armed != Armed::none || board_.at(cell).isBomb()) return {};
  return board_.markGroup(cell);
}

void Partida::deselect() { board_.clearMarks(); }

ReleaseOutcome Partida::release(Cell cell, Armed armed) {
  ReleaseOutcome outcome;
  if (ended_ || tabla_->isBlock) return outcome;
  const Piece& piece = board_.at(cell);
  outcome.touchedKind = piece.kind;
  if (piece.isBomb()) {
    outcome.kind = ReleaseKind::bombTouch;
    outcome.disarm = armed;
    ++tabla_->numberBombs;
    outcome.removal = blast(cell);
  } else if (armed == Armed::atomize) {
    outcome.kind = ReleaseKind::atomizeUse;
    outcome.removal = removeOne(cell);
  } else if (armed == Armed::clone) {
    outcome.kind = ReleaseKind::cloneUse;
  } else if (board_.countMarked() >= 2) {
    outcome.kind = ReleaseKind::groupRemoval;
    outcome.removal = groupRemoval(outcome);
  } else {
    outcome.kind = ReleaseKind::error;
    board_.clearMarks();
  }
  return outcome;
}

Removal Partida::groupRemoval(ReleaseOutcome& outcome) {
  const int n = board_.countMarked();
  TablaPartida& tabla = *tabla_;
  outcome.groupSize = n;
  outcome.combo = tabla.isCombo;
  if (tabla.isCombo) {
    ++tabla.numberCombos;
    if (tabla.numberCombos >= 10) tabla.isTenCombos = true;
  } else {
    if (n >= 10) tabla.isTenQuobs = true;
    // 15, not 50, in spite of the flag's name.
    if (n >= 15) tabla.isFiftyQuobs = true;
    // A plain group breaks the run, so isTenCombos needs ten combos with no plain group between
    // them; blasts and atomize do not pass through here and leave the run alone.
    tabla.numberCombos = 0;
  }
  if (n >= 30) tabla.isTreintaQuobs = true;
  if (n == kBoardSize * kBoardSize) tabla.isTreintaiseisQuobs = true;
  return destroyAndRefill();
}

Removal Partida::blast(Cell cell) {
  board_.blastBomb(cell);
  return destroyAndRefill();
}

Removal Partida::destroyAndRefill() {
  Removal removal;
  removal.destruction = board_.destroyMarked();
  removal.score = sumaPuntos(removal.destruction.delta);
  // On the last move the board is refilled before the game ends, so the banner shows a full board.
  removal.refill = board_.refillBoard();
  // move is empty in the time mode, so only a moves game can end here.
  if (removal.score.move && removal.score.move->spent) {
    endGame();
    removal.ended = true;
  }
  return removal;
}

ScoreStep Partida::sumaPuntos(int d) {
  ScoreStep step;
  step.delta = d;
  const int sum = tabla_->puntosPartida + d;
  // The score stops at 0 while step.delta keeps the full change: 2 points and a delta of -5 give
  // 0, with -5 reported.
  tabla_->puntosPartida = sum >= 0 ? sum : 0;
  step.puntosPartida = tabla_->puntosPartida;
  if (modo_ == kModoVudOvir) step.move = budget_.spendOne();
  return step;
}

BombTickOutcome Partida::bombTick(int pieceId, Armed armed) {
  BombTickOutcome outcome;
  if (ended_) return outcome;
  const std::optional<Cell> cell = board_.find(pieceId);
  if (!cell) return outcome;
  outcome.tick = board_.tickBomb(*cell);
  if (!outcome.tick.goesOff) return outcome;
  outcome.disarm = armed;
  // A selection the player is holding is lost.
  board_.clearMarks();
  outcome.blast = blast(*cell);
  return outcome;
}

std::optional<DefusedBomb> Partida::landedInBottomRow(int i) {
  if (ended_) return std::nullopt;
  // A copy is needed: desactiveBomb refills the column, which puts another piece in this cell
  // before the result is returned.
  const Piece piece = board_.at({i, kBoardSize});
  if (!piece.isBomb()) return std::nullopt;
  ++tabla_->bombsDesactive;
  return DefusedBomb{piece, board_.desactiveBomb(piece.cell())};
}

BudgetStep Partida::clockTick() {
  if (ended_ || modo_ != kModoVezOzu) {
    BudgetStep unchanged;
    unchanged.premioCaja = budget_.premioCaja();
    unchanged.totalMoviments = budget_.totalMoviments();
    unchanged.spent = ended_;
    return unchanged;
  }
  const BudgetStep step = budget_.spendOne();
  if (step.spent) endGame();
  return step;
}

std::optional<Removal> Partida::removeOne(Cell cell) {
  if (ended_ || board_.at(cell).isBomb()) return std::nullopt;
  // Only the touched piece goes, whatever was selected before the power-up was armed.
  board_.clearMarks();
  board_.markOne(cell);
  return destroyAndRefill();
}

std::optional<DefusedBomb> Partida::defuse(Cell cell) {
  const Piece piece = board_.at(cell);
  if (ended_ || !piece.isBomb()) return std::nullopt;
  return DefusedBomb{piece, board_.desactiveBomb(cell)};
}

std::vector<DefusedBomb> Partida::desactiveAllBombs() {
  std::vector<DefusedBomb> defused;
  if (ended_) return defused;
  for (int i = 1; i <= kBoardSize; ++i) {
    for (int j = 1; j <= kBoardSize; ++j) {
      // A defuse at row 3 shifts only rows 1 to 3 of its column, so bombs in rows 4 to 6 keep
      // their cells and the walk still reaches them.
      if (auto bomb = defuse({i, j})) defused.push_back(*bomb);
    }
  }
  return defused;
}

void Partida::endGame() {
  if (ended_) return;
  ended_ = true;
  board_.clearMarks();
}

}  // namespace quobs
