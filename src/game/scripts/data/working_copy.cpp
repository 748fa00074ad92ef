#include "game/scripts/data/working_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/scripts/data/schema.h"

namespace quobs {
namespace {

namespace fs = std::filesystem;

bool exists(const fs::path& path, const LogSink& log) {
  std::ifstream file(path, std::ios::binary);
  const bool found = file.is_open();
  log((found ? "File found: " : "File does not exist: ") + path.string());
  return found;
}

std::string utcStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

// A name next to `path` that no file has yet.
fs::path asideName(const fs::path& path, const std::string& stamp) {
  const std::string base = path.string() + ".corrupt-" + stamp;
  fs::path candidate = base;
  for (int n = 2; fs::exists(candidate); ++n) candidate = base + "-" + std::to_string(n);
  return candidate;
}

// Journals beside the working copy, read before the check: opening a damaged file
// can make the database discard its journal, and the journal belongs with the file.
struct Companion {
  fs::path path;
  std::string bytes;
};

std::vector<Companion> readCompanions(const fs::path& working) {
  std::vector<Companion> found;
  for (const char* suffix : {"-journal", "-wal"}) {
    const fs::path path = working.string() + suffix;
    std::ifstream in(path, std::ios::binary);
    if (in) {
      found.push_back({path, std::string(std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>())});
    }
  }
  return found;
}

// Moves a rejected working copy out of the way and keeps its journals beside it; a
// stale journal left next to a fresh copy would otherwise be played back into it.
bool setAside(const fs::path& working, const std::vector<Companion>& companions,
              const std::string& why, const LogSink& log) {
  const std::string stamp = utcStamp();
  const fs::path aside = asideName(working, stamp);
  std::error_code ec;
  fs::rename(working, aside, ec);
  if (ec) {
    log("database error! cannot move aside " + working.string() + ": " + ec.message());
    return false;
  }
  log("database error! " + working.string() + " is not a usable game database (" + why +
      "); kept as " + aside.string());
  for (const Companion& companion : companions) {
    std::ofstream(asideName(companion.path, stamp), std::ios::binary) << companion.bytes;
  }
  for (const char* suffix : {"-journal", "-wal", "-shm"}) fs::remove(working.string() + suffix, ec);
  return true;
}

bool writeAll(int fd, const std::vector<char>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void syncDirectory(const fs::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

CopyResult copySeed(const fs::path& seed, const fs::path& working, const LogSink& log) {
  std::ifstream in(seed, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();

  // A documents directory that does not exist yet (a first run) is made here.
  std::error_code dirError;
  fs::create_directories(working.parent_path(), dirError);
  const fs::path temp = working.string() + ".part";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    log("writeFileName open error!");
    return CopyResult::Failed;
  }
  std::error_code ec;
  if (bytes.empty()) {
    ::close(fd);
    fs::remove(temp, ec);
    log("read error!");
    return CopyResult::Failed;
  }
  const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    fs::remove(temp, ec);
    log("write error!");
    return CopyResult::Failed;
  }
  fs::rename(temp, working, ec);
  if (ec) {
    fs::remove(temp, ec);
    log("write error!");
    return CopyResult::Failed;
  }
  syncDirectory(working.parent_path());
  return CopyResult::Copied;
}

}  // namespace

CopyResult makeWorkingCopy(const fs::path& seed, const fs::path& working, const LogSink& log) {
  if (!exists(seed, log)) return CopyResult::None;
  std::error_code ec;
  std::string why;
  std::vector<Companion> companions;
  if (exists(working, log)) {
    companions = readCompanions(working);
    why = checkGameDatabase(working);
    if (why.empty()) return CopyResult::Found;
  } else if (fs::exists(working, ec)) {
    why = "cannot be read";
  }
  // Never overwrite the player's file: if it cannot be moved, run on it as it is.
  if (!why.empty() && !setAside(working, companions, why, log)) return CopyResult::Failed;
  if (why.empty()) {
    // A journal without its file would be played back into the fresh copy.
    const std::string stamp = utcStamp();
    for (const char* suffix : {"-journal", "-wal"}) {
      const fs::path orphan = working.string() + suffix;
      if (!fs::exists(orphan, ec)) continue;
      const fs::path aside = asideName(orphan, stamp);
      fs::rename(orphan, aside, ec);
      log("database error! " + orphan.string() + " has no database; kept as " + aside.string());
    }
    fs::remove(working.string() + "-shm", ec);
  }
  return copySeed(seed, working, log);
}

}  // namespace quobs
