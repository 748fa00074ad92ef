#include "game/settings.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "engine/net/json.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace quobs {

namespace {

struct Field {
  const char* name;
  std::string Settings::*member;
};

constexpr Field kFields[] = {
    {"service-url", &Settings::serviceUrl},
    {"listing-url", &Settings::listingUrl},
    {"web-url", &Settings::webUrl},
    {"support-email", &Settings::supportEmail},
    {"analytics-key-ios", &Settings::analyticsKeyIos},
    {"analytics-key-other", &Settings::analyticsKeyOther},
    {"store-id-ios", &Settings::storeIdIos},
    {"store-id-android", &Settings::storeIdAndroid},
    {"store-page-url", &Settings::storePageUrl},
};

// "service-url" -> "QUOBS_SERVICE_URL"
std::string environmentName(std::string_view name) {
  std::string out = "QUOBS_";
  // std::toupper is undefined for negative values other than EOF, which a plain char can hold,
  // hence the cast.
  for (char c : name) out += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// substr shortens the count for strings under two characters, so an empty model simply yields
// false.
bool isIosModel(std::string_view model) { return model.substr(0, 2) == "iP"; }

const std::string& Settings::analyticsKeyFor(std::string_view model) const {
  return isIosModel(model) ? analyticsKeyIos : analyticsKeyOther;
}

bool Settings::set(std::string_view name, std::string value) {
  for (const Field& f : kFields) {
    if (name == f.name) {
      this->*f.member = std::move(value);
      return true;
    }
  }
  return false;
}

void Settings::applyEnvironment() {
  for (const Field& f : kFields) {
    // A variable that is set but empty still counts and empties the member.
    if (const char* v = std::getenv(environmentName(f.name).c_str())) this->*f.member = v;
  }
}

std::vector<std::string> Settings::applyFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::stringstream text;
  text << in.rdbuf();
  const std::string where = path.string() + ": ";
  std::optional<engine::Json> file = engine::parseJson(text.str());
  if (!file || !file->is_object()) return {where + "not a JSON object; ignored"};
  std::vector<std::string> problems;
  for (const auto& [name, value] : file->items()) {
    if (!value.is_string()) {
      problems.push_back(where + name + " is not a string; ignored");
    } else if (!set(name, value.get<std::string>())) {
      problems.push_back(where + "unknown setting " + name + "; ignored");
    }
  }
  return problems;
}

std::pair<std::string, std::string> Settings::rankingAddresses(const std::string& embedded) const {
  if (serviceUrl.empty() && listingUrl.empty()) return {embedded, embedded};
  return {serviceUrl.empty() ? listingUrl : serviceUrl, listingUrl.empty() ? serviceUrl : listingUrl};
}

std::string Settings::builtInServiceUrl() {
#ifdef __EMSCRIPTEN__
  // A page asks the ranking of the origin that serves it, unless the build names another (a page
  // on a host of its own, the ranking on another that lists the page's origin).
  if (std::string_view(QUOBS_RANKING_SERVICE_URL).empty()) return emscripten_run_script_string("location.origin");
#endif
  return QUOBS_RANKING_SERVICE_URL;
}

std::string Settings::builtInListingUrl() { return QUOBS_RANKING_LISTING_URL; }

}  // namespace quobs
