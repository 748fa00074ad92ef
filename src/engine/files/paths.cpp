/*
 * Works out where resources, documents and settings live, from the binary's path and the
 * environment, and joins file names onto those directories. The find functions only choose a path;
 * Files keeps two such paths and creates the documents directory when ensureDocumentsDir is
 * called. Its lookups both go through safeJoin, which works on the text alone, so a returned path
 * need not exist.
 */
#include "engine/files/paths.h"

#include <cstdlib>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

fs::path executablePath() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe;
}

// For /opt/q/bin/app it tries /opt/q/bin/resources, then /opt/q/share/quobs/resources. An override
// is returned without checking that it exists. An empty exe makes both candidates relative to the
// working directory.
fs::path findResourceDir(const fs::path& exe, const std::optional<fs::path>& override) {
  if (override) return *override;
  std::error_code ec;
  const fs::path besideBinary = exe.parent_path() / "resources";
  if (fs::is_directory(besideBinary, ec)) return besideBinary;
  // An installed binary lives in <prefix>/bin; its resources in <prefix>/share/quobs/resources.
  const fs::path installed = exe.parent_path().parent_path() / "share" / "quobs" / "resources";
  if (fs::is_directory(installed, ec)) return installed;
  // With neither directory present the caller still gets a path it can name in an error.
  return besideBinary;
}

fs::path findDocumentsDir(const std::optional<fs::path>& override) {
  if (override) return *override;
  // The XDG rules ignore a relative XDG_DATA_HOME.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') {
    return fs::path(data) / "quobs";
  }
  const char* home = std::getenv("HOME");
  // An unset or empty HOME falls back to the working directory.
  const fs::path base = (home && home[0] != '\0') ? fs::path(home) : fs::path(".");
  return base / ".local" / "share" / "quobs";
}

fs::path findConfigDir() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
    return fs::path(config) / "quobs";
  }
  const char* home = std::getenv("HOME");
  const fs::path base = (home && home[0] != '\0') ? fs::path(home) : fs::path(".");
  return base / ".config" / "quobs";
}

// Rebuilds the name part by part: "a//./b" becomes base/a/b, while "a/../b" is refused outright,
// not resolved. Only a whole part equal to ".." counts, so "a..b" passes.
std::optional<fs::path> safeJoin(const fs::path& base, std::string_view relative) {
  if (relative.empty() || relative.front() == '/') return std::nullopt;
  fs::path joined = base;
  bool anyPart = false;
  std::size_t start = 0;
  // The <= lets a name ending in a slash yield one last empty part, which is skipped; start then
  // passes the size and the loop ends.
  while (start <= relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view part = relative.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == ".." || part.find('\0') != std::string_view::npos ||
        part.find('\\') != std::string_view::npos) {
      return std::nullopt;
    }
    joined /= fs::path(std::string(part));
    anyPart = true;
  }
  // A name such as "." has no real part and would otherwise return base itself.
  if (!anyPart) return std::nullopt;
  return joined;
}

Files::Files(fs::path resourceDir, fs::path documentsDir)
    : resources_(std::move(resourceDir)), documents_(std::move(documentsDir)) {}

bool Files::ensureDocumentsDir(std::string* error) const {
  std::error_code ec;
  if (fs::is_directory(documents_, ec)) return true;
  fs::create_directories(documents_, ec);
  // The second check also catches a plain file standing at that path.
  if (ec || !fs::is_directory(documents_)) {
    if (error) *error = "cannot create " + documents_.string() + ": " + ec.message();
    return false;
  }
  return true;
}

std::optional<fs::path> Files::resource(std::string_view name) const {
  return safeJoin(resources_, name);
}

std::optional<fs::path> Files::document(std::string_view name) const {
  return safeJoin(documents_, name);
}

}  // namespace engine
