#pragma once
// What a lifted finger asks of the achievement list, judged from where the touch began and
// ended: turn the page, open a card's detail, or nothing. Plain rules, so they are tested apart
// from the screen.

namespace quobs {

/// The list's pages run from 1 to kLogrosPages.
inline constexpr int kLogrosPages = 9;
/// Cards on one page.
inline constexpr int kLogrosPorPagina = 5;
/// A swipe on the background turns the page beyond this many units.
inline constexpr double kBackgroundSwipe = 2;
/// A swipe that starts on a card turns the page beyond this many units; within it, it is a tap.
inline constexpr double kCardSwipe = 5;

/// The effect of a release.
enum class LogrosGesture { none, nextPage, previousPage, openDetail };

/// Where the touch began.
enum class LogrosTouch { background, card };

/// The effect of lifting the finger: d is x where the touch began minus x where it ended;
/// insideCard says the finger is still on the card it began on; sliding says a page change is
/// still under way (then nothing is taken).
LogrosGesture judgeLogrosRelease(LogrosTouch touch, double d, int page, bool insideCard, bool sliding);

/// The page (1 to 9) that holds achievement id.
inline int logroPage(int id) { return (id + kLogrosPorPagina - 1) / kLogrosPorPagina; }
/// The row (1 to 5, top to bottom) of achievement id on its page.
inline int logroRow(int id) { return id - kLogrosPorPagina * (logroPage(id) - 1); }

}  // namespace quobs
