/*
 * Turns stored values and loose text into optional whole numbers, where absence means the value
 * cannot be read as one. columnNumber branches on the storage class of the value in the current
 * row and hands text to parseNumber. Decimals from either route end in fromReal, so the range
 * limit and the cut toward zero are the same for both.
 */
#include "game/scripts/data/sql_number.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace quobs {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

Number fromReal(double value) {
  // Values beyond the range of int64 cannot be a count the game keeps.
  constexpr double limit = 9.2e18;
  // The limit sits just under the int64 maximum of about 9.22e18, so the cast below stays defined;
  // NaN and infinities are absent too. Within range, -2.7 becomes -2.
  if (!std::isfinite(value) || value > limit || value < -limit) return std::nullopt;
  return static_cast<std::int64_t>(std::trunc(value));
}

}  // namespace

Number parseNumber(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  // from_chars accepts a leading minus but no plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;

  const char* begin = text.data();
  const char* end = begin + text.size();
  std::int64_t whole = 0;
  auto [wholeEnd, wholeError] = std::from_chars(begin, end, whole);
  // Integers are tried first because a double is exact only up to 2^53. Both attempts must consume
  // the whole text, so "12abc" fails each.
  if (wholeError == std::errc() && wholeEnd == end) return whole;

  double real = 0;
  auto [realEnd, realError] = std::from_chars(begin, end, real, std::chars_format::general);
  if (realError == std::errc() && realEnd == end) return fromReal(real);
  return std::nullopt;
}

Number columnNumber(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
      return fromReal(sqlite3_column_double(statement, column));
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      // Asked after the text, so the size is that of the converted UTF-8 form.
      const int size = sqlite3_column_bytes(statement, column);
      return text ? parseNumber(std::string_view(text, static_cast<std::size_t>(size)))
                  : std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

std::string columnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  if (!text) return {};
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

}  // namespace quobs
