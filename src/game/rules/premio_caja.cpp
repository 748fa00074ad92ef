/*
 * Takes a gift box from draw to payout in separate steps that keep no state: a tier gives a range,
 * the range a prize number, the prize's type word a kind, and the kind decides both the card text
 * and the column paid. Only the draw has a side effect, as it advances the generator passed in.
 */
#include "game/rules/premio_caja.h"

#include <algorithm>

#include "game/rules/hub.h"

namespace quobs {

PrizeRange prizeRange(int tier) {
  // Tier 0 draws as tier 1 and tier 9 as tier 5, so `default` stands for tier 5 alone.
  switch (std::clamp(tier, 1, 5)) {
    case 1: return {1, 8};
    case 2: return {9, 14};
    case 3: return {15, 21};
    case 4: return {22, 28};
    default: return {29, kPrizeCount};
  }
}

int drawPrize(int unlocked, RandomSource& random) {
  const PrizeRange range = prizeRange(boxTier(unlocked));
  return random.range(range.first, range.last);
}

PrizeKind prizeKind(std::string_view type) {
  if (type == "quobs") return PrizeKind::quobs;
  if (type == "atomize") return PrizeKind::atomize;
  if (type == "mixed") return PrizeKind::mixed;
  if (type == "clone") return PrizeKind::clone;
  if (type == "modo") return PrizeKind::modo;
  return PrizeKind::nothing;
}

std::string prizeText(std::string_view name, PrizeKind kind, int modo, const PrizeSuffixes& suffixes) {
  std::string text(name);
  if (kind == PrizeKind::mixed) text += modo == 1 ? suffixes.mixed : suffixes.desactive;
  if (kind == PrizeKind::modo) text += suffixes.premio;
  return text;
}

PrizeStock payPrize(const PrizeStock& stock, PrizeKind kind, std::int64_t premio) {
  // Works on a copy, so columns the prize does not touch come back as they were read.
  PrizeStock after = stock;
  switch (kind) {
    case PrizeKind::quobs: after.total_quobs += premio; break;
    case PrizeKind::atomize: after.atomize += premio; break;
    case PrizeKind::mixed: after.mixed += premio; break;
    case PrizeKind::clone: after.clone += premio; break;
    // A bonus still pending is replaced, never added to.
    case PrizeKind::modo: after.premio_caja = premio; break;
    case PrizeKind::nothing: break;
  }
  return after;
}

}  // namespace quobs
