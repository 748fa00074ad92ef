#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "server/service.h"

namespace rankd {

/// An open file descriptor, closed with the object.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  ~FileDescriptor();
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release();

 private:
  int fd_ = -1;
};

/// What a request for a file gets: the answer's head (status, type, header lines, and the body of an
/// error), and for a 200 to GET the file whose `length` bytes follow the head.
struct FileAnswer {
  Response response;
  std::size_t length = 0;
  FileDescriptor file;
};

/// The built page under `--web-root`, served read-only: only regular files inside the root (no
/// listing, no `..` or other dot segment, no NUL, no symbolic link leading out), a precompressed
/// `.br` or `.gz` sibling when the client accepts it, ETags for revalidation.
class StaticFiles {
 public:
  /// `root` must be a directory; see `error`.
  explicit StaticFiles(const std::string& root);
  /// Why the root cannot be served, or empty.
  const std::string& error() const { return error_; }

  /// Answers a request for `target` (path and maybe a query).
  FileAnswer answer(std::string_view method, std::string_view target, std::string_view acceptEncoding,
                    std::string_view ifNoneMatch) const;

 private:
  // The resolved path of `path` when it is a regular file inside the root, else empty.
  std::string inside(const std::string& path) const;

  // Resolved, without a trailing slash.
  std::string root_;
  std::string error_;
};

/// Whether an Accept-Encoding value takes `coding` ("br", "gzip"): named with a q above 0, or
/// covered by `*`.
bool acceptsEncoding(std::string_view acceptEncoding, std::string_view coding);
/// Whether an If-None-Match value matches `etag` (weak comparison, `*` matches any).
bool matchesEtag(std::string_view ifNoneMatch, std::string_view etag);

}  // namespace rankd
