#include "server/messages.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

#include "server/json_writer.h"
#include "server/refused_characters.h"

namespace rankd {

namespace {

using nlohmann::json;

std::optional<Refusal> checkText(std::string_view name, std::string_view value, std::size_t max, bool allowEmpty) {
  if (!allowEmpty && value.empty()) return Refusal{std::string(name) + " is empty"};
  if (value.size() > max) return Refusal{std::string(name) + " is longer than " + std::to_string(max) + " bytes"};
  // Printable ASCII (every id the game makes) is valid UTF-8 and holds no refused character: one
  // pass over the bytes, where decoding each character costs several times that on every listing.
  if (std::all_of(value.begin(), value.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7f; }))
    return std::nullopt;
  if (!isValidUtf8(value)) return Refusal{std::string(name) + " is not valid UTF-8"};
  if (holdsRefusedCharacter(value)) return Refusal{std::string(name) + " holds a control or invisible character"};
  return std::nullopt;
}

// Parses a body into an object, refusing oversize, deep or malformed text, bytes after the value and
// repeated member names (which parsers disagree on: first or last).
std::variant<json, Refusal> parseObject(std::string_view body, const Limits& limits) {
  if (body.size() > limits.maxBody) return Refusal{"body too large"};
  // Measured on the raw text, so a deeply nested body is turned away before a tree is built for
  // it.
  if (jsonDepth(body) > limits.maxDepth) return Refusal{"body nested too deep"};
  // The parser takes a NUL byte for the end of its input, so "{...}\0junk" would pass as "{...}". A
  // NUL is never valid in JSON text outside a string, nor raw inside one.
  if (body.find('\0') != std::string_view::npos) return Refusal{"body holds a NUL byte"};
  // One list of names per depth. An object starting at depth d clears slot d, and its keys arrive
  // at depth d + 1, hence the level - 1 below. In {"a":{"x":1},"b":{"x":2}} the second inner
  // object clears slot 1 again, so the two x are no repeat, while a and b share slot 0.
  std::vector<std::vector<std::string>> keysByDepth;
  bool duplicate = false;
  json::parser_callback_t noteKeys = [&](int depth, json::parse_event_t event, json& parsed) {
    auto level = static_cast<std::size_t>(depth);
    if (event == json::parse_event_t::object_start) {
      if (keysByDepth.size() <= level) keysByDepth.resize(level + 1);
      keysByDepth[level].clear();
    } else if (event == json::parse_event_t::key && level >= 1 && level <= keysByDepth.size()) {
      std::vector<std::string>& seen = keysByDepth[level - 1];
      const std::string& key = parsed.get_ref<const std::string&>();
      if (std::find(seen.begin(), seen.end(), key) != seen.end()) duplicate = true;
      seen.push_back(key);
    }
    // Returning false would make the parser drop the value, so a repeat is only noted here and
    // refused once parsing is over.
    return true;
  };
  // The last argument turns exceptions off: malformed text or bytes after the value give a
  // discarded value instead of a throw.
  json value = json::parse(body.begin(), body.end(), noteKeys, false);
  if (value.is_discarded()) return Refusal{"body is not one JSON value"};
  if (duplicate) return Refusal{"body repeats a member name"};
  if (!value.is_object()) return Refusal{"body is not a JSON object"};
  return value;
}

std::optional<Refusal> getString(const json& object, const char* name, std::string& out) {
  auto it = object.find(name);
  if (it == object.end()) return Refusal{std::string("missing ") + name};
  if (!it->is_string()) return Refusal{std::string(name) + " is not a string"};
  out = it->get<std::string>();
  return std::nullopt;
}

// Whole numbers only: 3.0 or 1e2 from a hand-made client are refused like "3".
std::optional<Refusal> getWhole(const json& object, const char* name, std::int64_t& out) {
  auto it = object.find(name);
  if (it == object.end()) return Refusal{std::string("missing ") + name};
  // The parser stores whole numbers without a minus sign as unsigned and those with one as signed,
  // so both branches are needed. The range test precedes the cast, which would otherwise turn
  // 9223372036854775808 negative. A number too large for 64 bits is parsed as floating point and
  // ends at the last refusal.
  if (it->is_number_unsigned()) {
    if (it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return Refusal{std::string(name) + " is out of range"};
    out = static_cast<std::int64_t>(it->get<std::uint64_t>());
    return std::nullopt;
  }
  if (it->is_number_integer()) {
    out = it->get<std::int64_t>();
    return std::nullopt;
  }
  return Refusal{std::string(name) + " is not a whole number"};
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = byte(i);
    std::size_t extra;
    std::uint32_t code;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xc2 && c <= 0xdf) {
      extra = 1;
      code = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
      extra = 2;
      code = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
      extra = 3;
      code = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte sits at i + extra, so a sequence cut short by the end of the text
    // fails here, before the loop reads past it.
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((byte(i + k) & 0xc0) != 0x80) return false;
      code = (code << 6) | (byte(i + k) & 0x3f);
    }
    // The lead byte ranges let some bad codes through: 0xe0 0x80 0x80 decodes to 0, which is below
    // the 0x800 that three bytes require, and 0xed 0xa0 0x80 decodes to the surrogate 0xd800.
    // Two-byte forms need no test, as leads 0xc0 and 0xc1 were refused above.
    if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10ffff)) ||
        (code >= 0xd800 && code <= 0xdfff)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

// Counts brackets in one pass without recursion, so deep input costs no stack. The text need not
// be valid: a stray closing bracket can take the running depth below zero, but the parser rejects
// the text at that same bracket.
int jsonDepth(std::string_view text) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Steps over the escaped character, so an escaped quote does not end the string and the
        // brackets after it stay uncounted.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      deepest = std::max(deepest, ++depth);
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return deepest;
}

// The result can hold any byte, since %00 becomes a NUL, so checks on the text belong after
// decoding. A plus sign is copied as it is.
std::optional<std::string> percentDecode(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits must exist: in "ab%4" the % is at 2, and 2 + 2 reaches the size of 4, so the
    // escape is malformed.
    if (i + 2 >= text.size()) return std::nullopt;
    int high = hex(text[i + 1]);
    int low = hex(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

std::optional<Refusal> checkDeviceId(std::string_view id, const Limits& limits) {
  return checkText("deviceID", id, limits.maxDeviceId, false);
}

// All four members must be present as strings before the content of one is checked, so a missing
// username is reported ahead of a bad deviceID. Only the device id has to be non-empty.
std::variant<Registration, Refusal> parseRegistration(std::string_view body, const Limits& limits) {
  auto parsed = parseObject(body, limits);
  if (auto* refusal = std::get_if<Refusal>(&parsed)) return *refusal;
  const json& object = std::get<json>(parsed);
  Registration r;
  for (auto [name, out] : {std::pair{"deviceID", &r.deviceId}, std::pair{"so", &r.so},
                           std::pair{"locate", &r.locate}, std::pair{"username", &r.username}}) {
    if (auto refusal = getString(object, name, *out)) return *refusal;
  }
  if (auto refusal = checkDeviceId(r.deviceId, limits)) return *refusal;
  if (auto refusal = checkText("username", r.username, limits.maxNick, true)) return *refusal;
  if (auto refusal = checkText("so", r.so, limits.maxField, true)) return *refusal;
  if (auto refusal = checkText("locate", r.locate, limits.maxField, true)) return *refusal;
  return r;
}

std::variant<Submission, Refusal> parseSubmission(std::string_view body, const Limits& limits) {
  auto parsed = parseObject(body, limits);
  if (auto* refusal = std::get_if<Refusal>(&parsed)) return *refusal;
  const json& object = std::get<json>(parsed);
  Submission s;
  // Both numbers are read into 64 bits and narrowed only after their range checks. Narrowing first
  // would let a record of 4294967297 pass as 1.
  std::int64_t record = 0;
  std::int64_t mode = 0;
  if (auto refusal = getString(object, "deviceID", s.deviceId)) return *refusal;
  if (auto refusal = getString(object, "user", s.user)) return *refusal;
  if (auto refusal = getWhole(object, "record", record)) return *refusal;
  if (auto refusal = getWhole(object, "mode", mode)) return *refusal;
  if (auto refusal = checkDeviceId(s.deviceId, limits)) return *refusal;
  if (auto refusal = checkText("user", s.user, limits.maxNick, true)) return *refusal;
  if (mode != 0 && mode != 1) return Refusal{"mode must be 0 or 1"};
  if (record < 0) return Refusal{"record is negative"};
  if (record > static_cast<std::int64_t>(limits.maxRecord)) return Refusal{"record is beyond any playable game"};
  s.mode = static_cast<int>(mode);
  s.record = static_cast<std::uint32_t>(record);
  return s;
}

std::string failureBody(std::string_view error) {
  std::string body = R"({"success":false,"error":)";
  writeJsonString(body, error);
  body.push_back('}');
  return body;
}

std::string successBody() { return R"({"success":true})"; }

namespace {

void appendEntry(std::string& out, const ListedEntry& entry) {
  out += R"({"user":)";
  writeJsonString(out, entry.user);
  out += R"(,"record":)";
  writeJsonNumber(out, entry.record);
  out.push_back('}');
}

}  // namespace

std::shared_ptr<const TopRecords> makeTopRecords(std::vector<ListedEntry> entries) {
  auto records = std::make_shared<TopRecords>();
  records->entries = std::move(entries);
  std::string& out = records->json;
  out.push_back('[');
  for (std::size_t i = 0; i < records->entries.size(); ++i) {
    if (i > 0) out.push_back(',');
    appendEntry(out, records->entries[i]);
  }
  out.push_back(']');
  return records;
}

std::string topTenBody(const TopTen& answer) {
  std::string body;
  // The shared records and the asker's entry with a name of 12 bytes fit without growing.
  body.reserve(96 + (answer.records ? answer.records->json.size() : 2));
  body += R"({"success":true,"records":)";
  body += answer.records ? std::string_view(answer.records->json) : std::string_view("[]");
  if (answer.own) {
    body += R"(,"record":)";
    appendEntry(body, *answer.own);
    body += R"(,"position":)";
    writeJsonNumber(body, answer.position);
  }
  body.push_back('}');
  return body;
}

}  // namespace rankd
