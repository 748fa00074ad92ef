#pragma once
// A fresh documents directory per test, and helpers shared by the database tests.

#include <filesystem>
#include <string>
#include <vector>

#include "game/scripts/data/database.h"

namespace quobs::test {

/// A new empty directory, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// The directory holding the seed database the build made.
std::filesystem::path resourceDir();

/// Collects console lines.
struct LogLines {
  std::vector<std::string> lines;
  LogSink sink() {
    return [this](std::string_view line) { lines.emplace_back(line); };
  }
  /// Whether some line contains `part`.
  bool contains(std::string_view part) const;
};

/// Runs one SQL script on the file at `path` (creating it) and fails the test on error.
void runSql(const std::filesystem::path& path, const std::string& sql);

/// The whole contents of a file.
std::string readBytes(const std::filesystem::path& path);

}  // namespace quobs::test
