#include "game/scripts/logros_gesture.h"

namespace quobs {

LogrosGesture judgeLogrosRelease(LogrosTouch touch, double d, int page, bool insideCard, bool sliding) {
  if (sliding) return LogrosGesture::none;
  const double threshold = touch == LogrosTouch::card ? kCardSwipe : kBackgroundSwipe;
  if (d > threshold) return page < kLogrosPages ? LogrosGesture::nextPage : LogrosGesture::none;
  if (d < -threshold) return page > 1 ? LogrosGesture::previousPage : LogrosGesture::none;
  // Within the threshold: a tap, but only a card takes one, and only with the finger still on it.
  // A movement of exactly the threshold is neither a swipe nor a tap.
  const bool tap = d > -threshold && d < threshold;
  if (touch == LogrosTouch::card && tap && insideCard) return LogrosGesture::openDetail;
  return LogrosGesture::none;
}

}  // namespace quobs
