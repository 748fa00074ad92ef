#pragma once
// Where the program's files live: the read-only resources shipped beside the binary and the
// player's documents directory. Names that come from data files are joined only through
// safeJoin(), which refuses anything that could leave the directory.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The running binary's path (/proc/self/exe); empty when it cannot be read.
std::filesystem::path executablePath();

/// The resource directory: `override` when given; else <dir of binary>/resources when it exists;
/// else <install prefix>/share/quobs/resources (prefix = the binary's parent's parent); else
/// <dir of binary>/resources all the same.
std::filesystem::path findResourceDir(const std::filesystem::path& exe,
                                      const std::optional<std::filesystem::path>& override = {});

/// The documents directory: `override` (--documents DIR) when given; else $XDG_DATA_HOME/quobs
/// when XDG_DATA_HOME is an absolute path; else $HOME/.local/share/quobs. Not created here.
std::filesystem::path findDocumentsDir(const std::optional<std::filesystem::path>& override = {});

/// Where the program keeps its desktop settings (the window's place): $XDG_CONFIG_HOME/quobs when
/// XDG_CONFIG_HOME is an absolute path; else $HOME/.config/quobs. Not created here.
std::filesystem::path findConfigDir();

/// base / relative, for a relative name made of plain parts: nullopt for an empty or absolute
/// name, a ".." part, a NUL or a backslash. "." parts and doubled slashes are dropped.
std::optional<std::filesystem::path> safeJoin(const std::filesystem::path& base,
                                              std::string_view relative);

/// The resource and documents directories of one run.
class Files {
 public:
  /// Uses the two directories as given (see findResourceDir and findDocumentsDir).
  Files(std::filesystem::path resourceDir, std::filesystem::path documentsDir);

  /// The read-only resource directory.
  const std::filesystem::path& resourceDir() const { return resources_; }
  /// The documents directory (may not exist yet; see ensureDocumentsDir).
  const std::filesystem::path& documentsDir() const { return documents_; }
  /// Creates the documents directory (and parents) if missing; false and *error on failure.
  bool ensureDocumentsDir(std::string* error = nullptr) const;
  /// A resource by relative name (safeJoin rules); nullopt for an unsafe name.
  std::optional<std::filesystem::path> resource(std::string_view name) const;
  /// A documents file by relative name (safeJoin rules); nullopt for an unsafe name.
  std::optional<std::filesystem::path> document(std::string_view name) const;

 private:
  std::filesystem::path resources_;
  std::filesystem::path documents_;
};

}  // namespace engine
