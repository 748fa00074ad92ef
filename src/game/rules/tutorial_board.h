#pragma once
// The scripted boards of the first-run tutorial as plain rules: which pieces a touch selects,
// greys, clears and removes, and which drop. The tutorial screens only play the outcomes out.

#include <vector>

#include "game/rules/hat_kind.h"
#include "game/rules/piece.h"

namespace quobs {

/// How a tutorial piece is filtered: never, greyed (grey scale), or cleared (in colour again).
enum class TutoFilter { none, greyed, cleared };

/// One scripted piece.
struct TutoPiece {
  HatKind kind = HatKind::red;
  Cell cell;
  /// Ignores touches (its colour can still be selected through another piece).
  bool locked = false;
  /// Its removal lets nothing drop.
  bool noFall = false;
  /// Selected: highlighted on screen.
  bool marked = false;
  bool removed = false;
  TutoFilter filter = TutoFilter::none;

  /// Drawn in grey scale.
  bool greyed() const { return filter == TutoFilter::greyed; }
  friend bool operator==(const TutoPiece&, const TutoPiece&) = default;
};

/// A touch event as the tutorial sees it.
enum class TutoTouch { began, moved, ended, cancelled };

/// One piece dropping to a lower row.
struct TutoDrop {
  int index = 0;
  int toRow = 0;
  friend bool operator==(const TutoDrop&, const TutoDrop&) = default;
};

/// What a touch event did.
struct TutoStep {
  /// The event stops at the piece (a locked or removed piece lets it through).
  bool consumed = false;
  /// Take (began) or give back (ended, cancelled) this touch's focus.
  bool takeFocus = false;
  bool releaseFocus = false;
  /// Marks or filters changed: redraw every piece.
  bool changed = false;
  /// Pieces removed by this release, in board order.
  std::vector<int> removed;
  /// Pieces that drop after this release.
  std::vector<TutoDrop> drops;
  /// Every piece is gone now: the panel comes down.
  bool finished = false;
};

/// A tutorial board: its pieces, one touch at a time, and the count of removed pieces.
class TutoBoard {
 public:
  /// A board of pieces (each at its own cell).
  explicit TutoBoard(std::vector<TutoPiece> pieces);

  /// `tutorial1`: two red neighbours at (3, 3) and (4, 3), touchable and in colour.
  static TutoBoard tutorial1();
  /// `tutorial2`: the 4 x 4 block on columns 2-5, rows 2-5; only the central red square is
  /// unlocked; the other orange and blue pieces are greyed and never drop.
  static TutoBoard tutorial2();

  /// Every piece in board order (removed ones stay, flagged); an index names a piece for good.
  const std::vector<TutoPiece>& pieces() const { return pieces_; }
  /// How many pieces have been removed so far.
  int removedCount() const { return removedCount_; }

  /// Applies one event on piece index; inside says whether the touch point lies on that piece.
  /// Began selects the piece's whole colour; leaving the piece unselects it, coming back
  /// selects it again; release inside removes the colour, frees the rest and lets pieces drop
  /// unless the touched piece has the no-fall flag; release outside leaves the colour unselected.
  TutoStep touch(int index, TutoTouch phase, bool inside);

 private:
  void select(HatKind kind);
  void unselect(HatKind kind);
  TutoStep release(int index);
  std::vector<TutoDrop> settle();

  std::vector<TutoPiece> pieces_;
  std::vector<int> floorOfColumn_;
  int removedCount_ = 0;
  int touched_ = -1;
  bool inside_ = false;
};

}  // namespace quobs
