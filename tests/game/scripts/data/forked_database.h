#pragma once
// A database opened in a child process that ends without any clean-up, as a killed game would.

#include <filesystem>
#include <functional>
#include <string>

#include "game/scripts/data/database.h"

namespace quobs::test {

/// Forks, opens the game database of `documents` in the child and ends the child with `work`'s
/// result, skipping every destructor; returns the child's exit code, or -1 if it did not exit.
int exitCodeInChild(const std::filesystem::path& documents, const std::function<int(Database&)>& work);

/// Adds a temporary trigger ("AFTER UPDATE OF x ON t ...") that ends the process with exit code 0
/// when its statement runs; false if SQLite refuses the trigger.
bool dieOn(Database& db, const std::string& trigger);

}  // namespace quobs::test
