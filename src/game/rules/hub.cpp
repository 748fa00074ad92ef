#include "game/rules/hub.h"

#include <algorithm>

namespace quobs {

int boxTier(int unlocked) {
  if (unlocked >= 30) return 5;
  if (unlocked >= 25) return 4;
  if (unlocked >= 20) return 3;
  if (unlocked >= 15) return 2;
  return 1;
}

GiftBoxTouch touchGiftBox(std::int64_t c, std::int64_t entraCaja, std::int64_t partidasJugadas) {
  GiftBoxTouch touch;
  if (c != kCajaLista) return touch;
  touch.opens = true;
  if (entraCaja == 0) {
    touch.events.push_back("Entra por primera vez en la caja en la partida numero: " +
                           std::to_string(partidasJugadas));
  }
  touch.events.push_back("CAJA REGALO");
  return touch;
}

std::string missingMessage(std::int64_t c, std::string_view falta, std::string_view faltan,
                           std::string_view partidas) {
  if (c == kCajaLista - 1) return std::string(falta);
  // A counter out of 0..kCajaLista comes only from a damaged file: it counts as the nearest end,
  // so the message stays sane and 10 - c cannot overflow.
  const std::int64_t counted = std::clamp<std::int64_t>(c, 0, kCajaLista);
  std::string text(faltan);
  text += ' ';
  text += std::to_string(kCajaLista - counted);
  text += ' ';
  text += partidas;
  return text;
}

}  // namespace quobs
