// markGroup and checkCombo on a full board: every move event of a touch on a piece re-runs
// them, so their cost is paid many times a frame while a finger slides.

#include <benchmark/benchmark.h>

#include "game/rules/board.h"
#include "game/rules/random_source.h"
#include "game/rules/tabla_partida.h"

namespace {

using quobs::Board;
using quobs::Cell;
using quobs::HatKind;

// A board with the tally and seeded generator it needs, dealt as a game of modo would be.
struct Fixture {
  explicit Fixture(int modo, bool deal = true) : board(tally, random, modo) {
    if (deal) board.fillInitial();
  }
  // Declared before the board, which keeps references to them.
  quobs::TablaPartida tally;
  quobs::SeededRandom random{7};
  Board board;
};

// A move inside the held piece: the selection is already marked and grows no further.
void BM_MoveInsideHeldPiece(benchmark::State& state) {
  Fixture f(0);
  Board& board = f.board;
  int cell = 0;
  for (auto _ : state) {
    const Cell touched{cell / 6 + 1, cell % 6 + 1};
    board.clearMarks();
    board.markGroup(touched);
    // Sixteen moves inside the piece per touch began.
    for (int move = 0; move < 16; ++move) benchmark::DoNotOptimize(board.markGroup(touched));
    cell = (cell + 1) % 36;
  }
  state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_MoveInsideHeldPiece);

// Back inside after leaving: the marks were cleared, the group is found again.
void BM_MoveBackInside(benchmark::State& state) {
  Fixture f(0);
  Board& board = f.board;
  int cell = 0;
  for (auto _ : state) {
    board.clearMarks();
    benchmark::DoNotOptimize(board.markGroup({cell / 6 + 1, cell % 6 + 1}));
    cell = (cell + 1) % 36;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MoveBackInside);

// The deepest case: one colour everywhere, 36 deep, every square a combo.
void BM_MoveBackInsideOneColour(benchmark::State& state) {
  Fixture f(1, false);
  Board& board = f.board;
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 6; ++j) board.place({i, j}, HatKind::green);
  }
  for (auto _ : state) {
    board.clearMarks();
    benchmark::DoNotOptimize(board.markGroup({3, 3}));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MoveBackInsideOneColour);

void BM_CheckComboFullySelected(benchmark::State& state) {
  Fixture f(1, false);
  Board& board = f.board;
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 6; ++j) board.markOne({i, j});
  }
  for (auto _ : state) benchmark::DoNotOptimize(board.checkCombo());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CheckComboFullySelected);

}  // namespace

BENCHMARK_MAIN();
