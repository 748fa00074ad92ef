#pragma once
// The client of the ranking web service: device registration, record submission and the top-10
// listings, sent through the engine's HTTP client. Nothing waits for an answer; completions run from
// the HTTP client's pump() on the game's one thread; answers are bounded in size and depth and
// parsed on the HTTP client's worker, never on a frame. Failures are only logged.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/lifetime.h"
#include "engine/net/http_client.h"
#include "engine/net/json.h"

namespace quobs {

struct GlobalRow;

/// The device values the messages carry.
struct RankingDevice {
  std::string deviceId;
  /// The model string, sent as `so`.
  std::string model;
  /// The locale's country, sent as `locate`.
  std::string country;
};

/// What the client uses of the game database: the cached global row, read afresh at every call
/// (`nick`, `record_time`, `record_move`), and the setter of `validar_record` (true once stored, or
/// once queued to be stored after the frame shows).
struct RankingRecords {
  const GlobalRow* global = nullptr;
  std::function<bool(std::int64_t)> setValidarRecord;
};

/// One line of a listing.
struct RankingEntry {
  std::string user;
  std::int64_t record = 0;
  bool operator==(const RankingEntry&) const = default;
};

/// A decoded top-10 answer whose `success` was true.
struct TopTenAnswer {
  /// The mode's best entries, best first (at most 10).
  std::vector<RankingEntry> records;
  /// The player's own entry, when the service has one.
  std::optional<RankingEntry> record;
  /// The player's place counted from 0, when the service gave one.
  std::optional<std::int64_t> position;
};

/// The ranking client; one per run. It owns its own requests' answers (none runs once it is gone)
/// and hands an answer on only while the owner that asked for it lives.
class RankingClient : public engine::Owner {
 public:
  /// `serviceUrl` and `listingUrl` are scheme and host ("http://host:port"); `log` gets console
  /// lines such as "Network error!" (stdout when empty).
  RankingClient(engine::HttpClient& http, std::string serviceUrl, std::string listingUrl, RankingDevice device,
                RankingRecords records, std::function<void(std::string_view)> log = {});

  /// POSTs the registration with the cached `nick`; the answer is decoded and not used.
  engine::RequestId registerDevice();
  /// POSTs `record` of `mode` (0 time, 1 moves) with the cached `nick`. When the answer has `success`
  /// true, sets `validar_record` to 1, whoever asked.
  engine::RequestId submitRecord(std::int64_t record, int mode);
  /// The same; `done` then gets whether it was stored, only while `owner` lives.
  engine::RequestId submitRecord(std::int64_t record, int mode, const engine::Owner& owner,
                                 std::function<void(bool)> done);
  /// GETs the mode's top 10 for this device. `done` runs only for an answer with `success` true and
  /// only while `owner` (the asking scene) lives: an answer for a destroyed scene is dropped.
  engine::RequestId fetchTopTen(int mode, const engine::Owner& owner, std::function<void(const TopTenAnswer&)> done);

  /// The listing path for `mode` and `deviceId`; the id is percent-encoded so a slash or a space in
  /// it cannot change the path.
  static std::string listingPath(int mode, std::string_view deviceId);
  /// Decodes a parsed listing answer; nullopt unless it is an object with `success` true.
  static std::optional<TopTenAnswer> decodeTopTen(const engine::Json& answer);

 private:
  // Decodes an answer to a POST; true only for JSON with `success` true. Logs a network failure.
  bool succeeded(const engine::HttpResponse& response);
  void say(std::string_view line) const;

  engine::HttpClient& http_;
  std::string serviceUrl_;
  std::string listingUrl_;
  RankingDevice device_;
  RankingRecords records_;
  std::function<void(std::string_view)> log_;
};

}  // namespace quobs
