#include "server/static_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <utility>

#include "server/header_text.h"
#include "server/messages.h"

namespace rankd {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.release();
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) close(fd_);
}

int FileDescriptor::release() { return std::exchange(fd_, -1); }

namespace {

// Calls `each` with every comma-separated item of a header value, trimmed; stops when it returns true.
template <typename Each>
bool anyItem(std::string_view list, Each each) {
  while (!list.empty()) {
    std::size_t comma = list.find(',');
    if (each(trimBlanks(list.substr(0, comma)))) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// By the name's last extension. Scripts and pages say their charset; nothing is left to sniffing.
std::string_view contentTypeOf(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".wasm", "application/wasm"},
      {".data", "application/octet-stream"},
      {".txt", "text/plain; charset=utf-8"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".webp", "image/webp"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".woff2", "font/woff2"},
      {".ogg", "audio/ogg"},
      {".mp3", "audio/mpeg"},
      {".gz", "application/gzip"},
      {".br", "application/octet-stream"},
  }};
  std::size_t slash = name.rfind('/');
  std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    std::string_view extension = name.substr(dot);
    for (const auto& [known, type] : kTypes) {
      if (iequals(extension, known)) return type;
    }
  }
  return "application/octet-stream";
}

std::string hex(unsigned long long value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  do {
    out.insert(out.begin(), kDigits[value & 15]);
    value >>= 4;
  } while (value);
  return out;
}

FileAnswer refusal(int status, std::string_view error) {
  FileAnswer answer;
  answer.response.status = status;
  answer.response.body = failureBody(error);
  if (status == 405) answer.response.headers = "Allow: GET, HEAD\r\n";
  return answer;
}

// The path below the root that a decoded request path names, or nullopt when it is refused: a NUL
// or backslash anywhere, or a segment starting with a dot (`..` and `.`, and hidden files, which a
// built page has none of). A path ending in a slash names the directory's index.html.
std::optional<std::string> relativePath(std::string_view path) {
  if (path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos) return std::nullopt;
  std::string relative;
  bool directory = true;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view segment = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (segment.empty()) continue;
    if (segment.front() == '.') return std::nullopt;
    relative += '/';
    relative += segment;
    directory = slash != std::string_view::npos;
  }
  if (directory || relative.empty()) relative += "/index.html";
  return relative;
}

}  // namespace

bool acceptsEncoding(std::string_view acceptEncoding, std::string_view coding) {
  // The q of the coding named, else of `*`; -1 while neither was seen.
  double named = -1;
  double any = -1;
  anyItem(acceptEncoding, [&](std::string_view item) {
    std::size_t semicolon = item.find(';');
    std::string_view name = trimBlanks(item.substr(0, semicolon));
    double q = 1;
    if (semicolon != std::string_view::npos) {
      std::string_view parameter = trimBlanks(item.substr(semicolon + 1));
      if (parameter.size() > 2 && (parameter[0] == 'q' || parameter[0] == 'Q') && parameter[1] == '=') {
        std::string value(parameter.substr(2));
        char* end = nullptr;
        q = std::strtod(value.c_str(), &end);
        if (end == value.c_str()) q = 0;
      }
    }
    if (iequals(name, coding)) named = q;
    if (name == "*") any = q;
    return false;
  });
  return named >= 0 ? named > 0 : any > 0;
}

bool matchesEtag(std::string_view ifNoneMatch, std::string_view etag) {
  auto opaque = [](std::string_view tag) { return tag.starts_with("W/") ? tag.substr(2) : tag; };
  return anyItem(ifNoneMatch, [&](std::string_view item) { return item == "*" || opaque(item) == opaque(etag); });
}

StaticFiles::StaticFiles(const std::string& root) {
  char resolved[PATH_MAX];
  struct stat info {};
  if (!realpath(root.c_str(), resolved) || stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode)) {
    error_ = "web root " + root + " is not a directory";
    return;
  }
  root_ = resolved;
  if (root_ == "/") root_.clear();
}

std::string StaticFiles::inside(const std::string& path) const {
  char resolved[PATH_MAX];
  if (!realpath(path.c_str(), resolved)) return {};
  std::string_view real(resolved);
  // Symbolic links are followed only as far as they stay inside the root.
  if (!real.starts_with(root_) || real.size() <= root_.size() || real[root_.size()] != '/') return {};
  struct stat info {};
  if (stat(resolved, &info) != 0 || !S_ISREG(info.st_mode)) return {};
  return resolved;
}

FileAnswer StaticFiles::answer(std::string_view method, std::string_view target, std::string_view acceptEncoding,
                               std::string_view ifNoneMatch) const {
  if (method != "GET" && method != "HEAD") return refusal(405, "method not allowed");
  std::optional<std::string> decoded = percentDecode(target.substr(0, target.find('?')));
  if (!decoded) return refusal(400, "malformed percent escape in path");
  std::optional<std::string> relative = relativePath(*decoded);
  if (!relative) return refusal(404, "not found");
  std::string file = inside(root_ + *relative);
  if (file.empty()) return refusal(404, "not found");

  // The precompressed sibling the client takes, brotli first (the smaller).
  std::string chosen = file;
  std::string_view coding;
  for (std::string_view candidate : {std::string_view("br"), std::string_view("gzip")}) {
    if (!acceptsEncoding(acceptEncoding, candidate)) continue;
    std::string sibling = inside(file + (candidate == "br" ? ".br" : ".gz"));
    if (sibling.empty()) continue;
    chosen = sibling;
    coding = candidate;
    break;
  }
  FileDescriptor fd(open(chosen.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  struct stat info {};
  if (!fd || fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return refusal(404, "not found");

  // A strong tag per representation: size, modification time and the coding.
  std::string etag = "\"" + hex(static_cast<unsigned long long>(info.st_size)) + "-" +
                     hex(static_cast<unsigned long long>(info.st_mtim.tv_sec) * 1000000000ULL +
                         static_cast<unsigned long long>(info.st_mtim.tv_nsec)) +
                     (coding.empty() ? "" : "-" + std::string(coding)) + "\"";
  FileAnswer answer;
  Response& response = answer.response;
  response.contentType = contentTypeOf(file);
  // The page's files keep their names from one build to the next (quobs.js, quobs.wasm and
  // quobs.data belong together and carry no hash of their contents), so no copy may be used without
  // asking: a browser holding last build's quobs.wasm beside this build's quobs.js would not start.
  // With the ETag, asking costs a 304 and no body.
  response.headers = "ETag: " + etag + "\r\nCache-Control: no-cache\r\nVary: Accept-Encoding\r\n" +
                     "X-Content-Type-Options: nosniff\r\n";
  if (!coding.empty()) response.headers += "Content-Encoding: " + std::string(coding) + "\r\n";
  if (!ifNoneMatch.empty() && matchesEtag(ifNoneMatch, etag)) {
    response.status = 304;
    return answer;
  }
  answer.length = static_cast<std::size_t>(info.st_size);
  if (method == "GET") answer.file = std::move(fd);
  return answer;
}

}  // namespace rankd
