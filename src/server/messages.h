#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "server/store.h"

namespace rankd {

/// Bounds on what a client may send; every one is a flag of the program.
struct Limits {
  /// Largest request body in bytes.
  std::size_t maxBody = 4096;
  /// Highest score a game can reach; higher submissions are refused.
  std::uint32_t maxRecord = 1000000;
  /// Longest device id in bytes.
  std::size_t maxDeviceId = 128;
  /// Longest nickname in bytes (the game cuts it to 12).
  std::size_t maxNick = 12;
  /// Longest model string or country in bytes.
  std::size_t maxField = 64;
  /// Deepest nesting of arrays and objects a body may have.
  int maxDepth = 4;
};

/// Why a message was refused; shown to the client as the `error` member.
struct Refusal {
  std::string error;
};

/// True when `text` is well-formed UTF-8 (no overlongs, no surrogates, nothing past U+10FFFF).
bool isValidUtf8(std::string_view text);
/// Nesting depth of the arrays and objects in JSON text (strings skipped), for a check before parsing.
int jsonDepth(std::string_view text);
/// Decodes %XX escapes; nullopt on a malformed escape.
std::optional<std::string> percentDecode(std::string_view text);

/// Parses and checks a `/quobs/device/register` body.
std::variant<Registration, Refusal> parseRegistration(std::string_view body, const Limits& limits);
/// Parses and checks a `/quobs/record/json/new/` body.
std::variant<Submission, Refusal> parseSubmission(std::string_view body, const Limits& limits);
/// Checks a device id taken from a listing path.
std::optional<Refusal> checkDeviceId(std::string_view id, const Limits& limits);

/// `{"success": false, "error": ...}`.
std::string failureBody(std::string_view error);
/// `{"success": true}`.
std::string successBody();
/// `entries` with their text written.
std::shared_ptr<const TopRecords> makeTopRecords(std::vector<ListedEntry> entries);
/// The top-10 answer: `success`, `records` and, when the device has an entry, `record` and `position`.
std::string topTenBody(const TopTen& answer);

}  // namespace rankd
