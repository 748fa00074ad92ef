#include "game/rules/nickname.h"

#include "server/refused_characters.h"

namespace quobs {

namespace {

/// True for the second, third or fourth byte of a UTF-8 character.
bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string cutNick(std::string_view text) {
  if (text.size() <= kNickMaxBytes) return std::string(text);
  // The byte just past the cut starts a character or continues one; in the second case the
  // character began before the cut and goes with its tail.
  std::size_t end = kNickMaxBytes;
  while (end > 0 && continuationByte(text[end])) --end;
  return std::string(text.substr(0, end));
}

std::string keptNick(std::string_view text) { return cutNick(rankd::withoutRefusedCharacters(text)); }

std::string settledNick(std::string_view text, std::string_view stored) {
  std::string kept = keptNick(text);
  if (kept.empty()) return std::string(stored);
  return kept;
}

}  // namespace quobs
