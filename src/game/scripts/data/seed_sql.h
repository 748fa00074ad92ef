#pragma once
// The SQL script the seed database is built from, compiled into the program.

#include <string_view>

namespace quobs {

/// The whole of resources/database.sql as the build found it.
std::string_view seedSql();

}  // namespace quobs
