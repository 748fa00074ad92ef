#pragma once
// JSON reading and writing over nlohmann-json, with helpers that never throw: a bad text or a
// member of the wrong type gives an empty answer, never an exception.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

using Json = nlohmann::json;

/// Parses text; nullopt (and *error, when given) for anything that is not one JSON value. With
/// `maxDepth` above 0, text whose arrays and objects nest deeper is refused as soon as the parser
/// reaches the first level too deep, so a hostile answer costs no more than its allowed part.
std::optional<Json> parseJson(std::string_view text, std::string* error = nullptr, int maxDepth = 0);
/// Compact JSON text; invalid UTF-8 in strings is replaced by U+FFFD instead of throwing.
std::string writeJson(const Json& value);

/// Member `key` of an object when it is a string (a number is not a string).
std::optional<std::string> jsonString(const Json& object, std::string_view key);
/// Member `key` when it is a whole number, or a floating number with no fractional part.
std::optional<std::int64_t> jsonInt(const Json& object, std::string_view key);
/// Member `key` when it is any number.
std::optional<double> jsonNumber(const Json& object, std::string_view key);
/// Member `key` when it is true or false.
std::optional<bool> jsonBool(const Json& object, std::string_view key);
/// Member `key` when it is an object or array; nullptr otherwise (points into `object`).
const Json* jsonChild(const Json& object, std::string_view key);

}  // namespace engine
