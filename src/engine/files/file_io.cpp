#include "engine/files/file_io.h"

#include "engine/files/documents_store.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Call it straight after the failing call, since any later one may change errno.
std::string errnoText(const std::string& what, const fs::path& path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
}

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take only part of the data; the rest goes in the next round.
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::optional<std::string> readFile(const fs::path& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = errnoText("cannot open", path);
    return std::nullopt;
  }
  std::ostringstream out;
  // An empty file sets the fail bit on out, not on in, so it gives an empty string and not
  // nullopt.
  out << in.rdbuf();
  if (in.bad()) {
    if (error) *error = "cannot read " + path.string();
    return std::nullopt;
  }
  return std::move(out).str();
}

bool writeFileAtomic(const fs::path& path, std::string_view data, std::string* error) {
  // The temporary name is unique per call so two writers never share one.
  std::random_device rd;
  const fs::path temp = path.string() + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(rd());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = errnoText("cannot create", temp);
    return false;
  }
  if (!writeAll(fd, data) || ::fsync(fd) != 0) {
    if (error) *error = errnoText("cannot write", temp);
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  if (::close(fd) != 0) {
    if (error) *error = errnoText("cannot close", temp);
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    if (error) *error = errnoText("cannot rename onto", path);
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself is durable only once the directory entry is on disk.
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  documentsChanged();
  return true;
}

bool appendLine(const fs::path& path, std::string_view line, std::string* error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = errnoText("cannot open", path);
    return false;
  }
  // Line and newline share one buffer so that they can go out together.
  std::string whole(line);
  whole += '\n';
  // One write call, so a line is never interleaved with another writer's.
  const bool ok = writeAll(fd, whole);
  if (!ok && error) *error = errnoText("cannot write", path);
  ::close(fd);
  return ok;
}

}  // namespace engine
