/*
 * Turns the argument list into an AppOptions, stopping at the first argument it cannot accept, and
 * finds the program's directory through /proc. Flags are settled first, then a value is taken from
 * after the equals sign or from the next argument, and the name decides which field receives it.
 */
#include "engine/app/options.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <filesystem>

namespace engine {

namespace {
// Both numbers must fill their side of the x and lie in 1 to 16384: 640x1136 passes, while 640x,
// 640x1136px and 0x5 fail. On failure w or h may already be overwritten; the caller then discards
// the whole result.
bool parseSize(const std::string& s, int& w, int& h) {
  const auto x = s.find('x');
  if (x == std::string::npos) return false;
  const char* b = s.data();
  auto r1 = std::from_chars(b, b + x, w);
  auto r2 = std::from_chars(b + x + 1, b + s.size(), h);
  return r1.ec == std::errc() && r1.ptr == b + x && r2.ec == std::errc() && r2.ptr == b + s.size() && w > 0 &&
         h > 0 && w <= 16384 && h <= 16384;
}
}  // namespace

// Built-in names are compared before extraOptions, so a game option sharing a built-in name never
// reaches extra. When an option is repeated, the last value stays.
std::optional<AppOptions> parseOptions(const std::vector<std::string>& args,
                                       const std::vector<std::string>& extraOptions, std::string* error) {
  AppOptions o;
  auto fail = [error](const std::string& why) -> std::optional<AppOptions> {
    if (error) *error = why;
    return std::nullopt;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    if (name == "-h" || name == "--help") {
      // Parsing goes on, so a bad argument after --help still fails.
      o.help = true;
      continue;
    }
    if (name == "--version") {
      o.version = true;
      continue;
    }
    std::optional<std::string> inlineValue;
    if (name.rfind("--", 0) != 0) return fail("unexpected argument " + name);
    name = name.substr(2);
    // Splits at the first equals sign only: --listing-url=a?b=c keeps a?b=c as its value.
    if (auto eq = name.find('='); eq != std::string::npos) {
      inlineValue = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    if (name == "headless" || name == "automation") {
      if (inlineValue) return fail("--" + name + " takes no value");
      (name == "headless" ? o.headless : o.automation) = true;
      continue;
    }
    std::string value;
    if (inlineValue) {
      value = *inlineValue;
    } else {
      if (i + 1 >= args.size()) return fail("--" + name + " needs a value");
      // Moves i past the value, so the loop does not read it as an option.
      value = args[++i];
    }
    if (name == "documents") o.documentsDir = value;
    else if (name == "seed") {
      // The digits must fill the value: 12a, -1 and numbers beyond 64 bits are refused.
      auto r = std::from_chars(value.data(), value.data() + value.size(), o.seed);
      if (r.ec != std::errc() || r.ptr != value.data() + value.size()) return fail("bad --seed " + value);
      // Tells an explicit --seed 1 from the default, which is also 1.
      o.seedGiven = true;
    } else if (name == "device-language") o.deviceLanguage = value;
    else if (name == "model") o.model = value;
    else if (name == "pixel-size") {
      if (!parseSize(value, o.pixelWidth, o.pixelHeight)) return fail("bad --pixel-size " + value + " (want WxH)");
    } else if (name == "window-size") {
      if (!parseSize(value, o.windowWidth, o.windowHeight)) return fail("bad --window-size " + value + " (want WxH)");
    } else if (name == "service-url") o.serviceUrl = value;
    else if (name == "listing-url") o.listingUrl = value;
    else if (name == "resources") o.resourceDir = value;
    else if (std::find(extraOptions.begin(), extraOptions.end(), name) != extraOptions.end()) o.extra[name] = value;
    else return fail("unknown option --" + name);
  }
  return o;
}

std::string programDir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return exe.parent_path().string();
}

}  // namespace engine
