#pragma once
// Fixture boards for the rule tests: layouts written as six rows, top to bottom, one letter
// per column ('g' green, 'o' orange, 'b' blue, 'r' red, 'X' bomb, '.' a checkerboard of
// orange and blue that joins no group), and a random source that plays back a script.

#include <array>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/rules/board.h"
#include "game/rules/random_source.h"

namespace quobs::testing {

/// Six rows of six letters, top to bottom.
using Layout = std::array<std::string_view, kBoardSize>;

/// Plays back scripted numbers (clamped into the range asked) and then the low end of every
/// range asked; records each range asked.
class ScriptedRandom final : public RandomSource {
 public:
  explicit ScriptedRandom(std::deque<int> script = {}) : script_(std::move(script)) {}
  int range(int lo, int hi) override {
    asked.emplace_back(lo, hi);
    if (script_.empty()) return lo;
    const int value = script_.front();
    script_.pop_front();
    return value < lo ? lo : (value > hi ? hi : value);
  }
  /// Replaces what is left of the script.
  void script(std::deque<int> values) { script_ = std::move(values); }
  std::vector<std::pair<int, int>> asked;

 private:
  std::deque<int> script_;
};

inline HatKind kindOfLetter(char letter, Cell cell) {
  switch (letter) {
    case 'g': return HatKind::green;
    case 'o': return HatKind::orange;
    case 'b': return HatKind::blue;
    case 'r': return HatKind::red;
    case 'X': return HatKind::bomba;
    case '.': return (cell.i + cell.j) % 2 == 0 ? HatKind::orange : HatKind::blue;
  }
  throw std::invalid_argument(std::string("bad layout letter ") + letter);
}

inline char letterOfKind(HatKind kind) {
  switch (kind) {
    case HatKind::green: return 'g';
    case HatKind::orange: return 'o';
    case HatKind::blue: return 'b';
    case HatKind::red: return 'r';
    case HatKind::bomba: return 'X';
  }
  return '?';
}

/// Puts the layout's pieces on board (bombs counted in the tally).
inline void fill(Board& board, const Layout& rows) {
  for (int j = 1; j <= kBoardSize; ++j) {
    for (int i = 1; i <= kBoardSize; ++i) {
      const Cell cell{i, j};
      board.place(cell, kindOfLetter(rows[j - 1][i - 1], cell));
    }
  }
}

/// The ids of the board, column-major, to see which pieces are still there.
inline std::array<int, kBoardSize * kBoardSize> ids(const Board& board) {
  std::array<int, kBoardSize * kBoardSize> out{};
  for (int i = 1; i <= kBoardSize; ++i) {
    for (int j = 1; j <= kBoardSize; ++j) out[(i - 1) * kBoardSize + j - 1] = board.at({i, j}).id;
  }
  return out;
}

/// The number of pieces of kind on board.
inline int countKind(const Board& board, HatKind kind) {
  int n = 0;
  for (int i = 1; i <= kBoardSize; ++i) {
    for (int j = 1; j <= kBoardSize; ++j) n += board.at({i, j}).kind == kind ? 1 : 0;
  }
  return n;
}

}  // namespace quobs::testing
