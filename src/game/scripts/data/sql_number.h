#pragma once
// Reading stored values as the whole numbers the game works with.

#include <string_view>

#include "game/scripts/data/database.h"

struct sqlite3_stmt;

namespace quobs {

/// Reads text as a whole number: surrounding blanks are ignored, a decimal is cut
/// toward zero; anything else ("", "12abc", "x") is absent.
Number parseNumber(std::string_view text);

/// Reads column `column` of the current row as a whole number: integers as they are,
/// reals cut toward zero, texts through parseNumber; null and blobs are absent.
Number columnNumber(sqlite3_stmt* statement, int column);

/// Reads column `column` of the current row as text; null reads as "".
std::string columnText(sqlite3_stmt* statement, int column);

}  // namespace quobs
