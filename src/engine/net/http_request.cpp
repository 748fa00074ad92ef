#include <algorithm>
#include <cctype>

#include "engine/net/http_rules.h"

namespace engine {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool hasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos || text.find('\0') != std::string_view::npos;
}

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string_view HttpRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (iequals(key, name)) return value;
  }
  return {};
}

std::string refusal(const HttpRequest& r) {
  if (r.method != "GET" && r.method != "POST" && r.method != "PUT" && r.method != "DELETE") {
    return "method not allowed: " + r.method;
  }
  if (!startsWith(r.url, "http://") && !startsWith(r.url, "https://")) {
    return "not an http(s) address: " + r.url;
  }
  if (hasLineBreak(r.url) || r.url.find(' ') != std::string::npos) return "bad characters in address";
  for (const auto& [name, value] : r.headers) {
    if (name.empty() || name.find(':') != std::string::npos || hasLineBreak(name) ||
        hasLineBreak(value)) {
      return "bad header: " + name;
    }
  }
  return {};
}

bool addressUnder(std::string_view url, std::string_view origin) {
  if (!startsWith(url, origin)) return false;
  return url.size() == origin.size() || url[origin.size()] == '/' || url[origin.size()] == '?';
}

}  // namespace engine
