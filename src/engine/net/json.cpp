#include "engine/net/json.h"

#include <cmath>
#include <cstdint>

namespace engine {

namespace {

// Thrown from the parser's callback to stop it at the first level too deep.
struct TooDeep {};

}  // namespace

std::optional<Json> parseJson(std::string_view text, std::string* error, int maxDepth) {
  // Parse without exceptions: a discarded value means the text was not JSON.
  Json value;
  if (maxDepth <= 0) {
    value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  } else {
    // The callback sees each array or object open at the depth of its container (0 for the outermost).
    Json::parser_callback_t bound = [maxDepth](int depth, Json::parse_event_t event, Json&) {
      if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
          depth >= maxDepth) {
        throw TooDeep{};
      }
      return true;
    };
    try {
      value = Json::parse(text.begin(), text.end(), bound, /*allow_exceptions=*/false);
    } catch (const TooDeep&) {
      if (error) *error = "nested deeper than " + std::to_string(maxDepth);
      return std::nullopt;
    }
  }
  if (value.is_discarded()) {
    if (error) *error = text.empty() ? "empty text" : "not JSON";
    return std::nullopt;
  }
  return value;
}

std::string writeJson(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

// The result points into object, so it must not outlive that member. A member holding JSON null is
// found here and then fails the callers' type tests.
const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

std::optional<std::string> jsonString(const Json& object, std::string_view key) {
  const Json* m = member(object, key);
  if (!m || !m->is_string()) return std::nullopt;
  return m->get<std::string>();
}

std::optional<std::int64_t> jsonInt(const Json& object, std::string_view key) {
  const Json* m = member(object, key);
  if (!m) return std::nullopt;
  if (m->is_number_integer()) {
    // Above INT64_MAX the conversion would wrap: 9223372036854775808 would come back negative.
    if (m->is_number_unsigned() && m->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
      return std::nullopt;
    }
    return m->get<std::int64_t>();
  }
  if (m->is_number_float()) {
    const double v = m->get<double>();
    // Whole values within range only: 12.0 is 12, 12.5 and 1e300 are not whole numbers here.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e18) {
      // The 9.0e18 bound lies below 2^63 (about 9.22e18), so this cast cannot overflow.
      return static_cast<std::int64_t>(v);
    }
  }
  return std::nullopt;
}

std::optional<double> jsonNumber(const Json& object, std::string_view key) {
  const Json* m = member(object, key);
  if (!m || !m->is_number()) return std::nullopt;
  return m->get<double>();
}

std::optional<bool> jsonBool(const Json& object, std::string_view key) {
  const Json* m = member(object, key);
  if (!m || !m->is_boolean()) return std::nullopt;
  return m->get<bool>();
}

const Json* jsonChild(const Json& object, std::string_view key) {
  const Json* m = member(object, key);
  return (m && (m->is_object() || m->is_array())) ? m : nullptr;
}

}  // namespace engine
