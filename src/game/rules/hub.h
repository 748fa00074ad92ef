#pragma once
// The mode hub's rules as plain data: the box tier from the unlocked achievements, the gift-box
// touch and the games-missing message.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/rules/logros.h"

namespace quobs {

/// The box tier, 1 to 5, from the number of achievements among 1 to 40 unlocked: 0 to 14 is 1,
/// then one tier per five more, 30 and above 5.
int boxTier(int unlocked);
/// The achievement record whose picture shows the box of tier: 41 to 45.
inline int boxPictureRecord(int tier) { return 40 + tier; }

/// What a touch on the gift box does.
struct GiftBoxTouch {
  /// The box is ready: the counter is stored as 0 and the gift box opens (slide right).
  bool opens = false;
  /// To log, in order, once the reset is stored.
  std::vector<std::string> events;
};

/// The gift-box rule for counter c (`partidas_jugadas_cajas`, ready at kCajaLista); entraCaja is
/// `entra_caja` (0 before the first box), partidasJugadas only quoted in the first-box event.
GiftBoxTouch touchGiftBox(std::int64_t c, std::int64_t entraCaja, std::int64_t partidasJugadas);

/// The games-missing message for counter c: falta alone when one game is missing, otherwise
/// faltan, a space, 10 − c (c taken into 0..10), a space and partidas.
std::string missingMessage(std::int64_t c, std::string_view falta, std::string_view faltan,
                           std::string_view partidas);

}  // namespace quobs
