#include "game/net/ranking_client.h"

#include <cstdio>

#include "engine/net/json.h"
#include "game/scripts/data/database.h"

namespace quobs {

namespace {

// The two headers of every POST, exactly as the service has always been sent them.
const engine::HttpHeaders kPostHeaders{{"Content-Type", " application/json"}, {"Accept", "application/json"}};

// Every answer of the service is a few hundred bytes and nests three deep (a listing's lines);
// anything much larger or deeper is refused before it is parsed, and the parse is off the frame.
constexpr std::size_t kMaxAnswerBytes = 16 * 1024;
constexpr int kMaxAnswerDepth = 4;

engine::HttpRequest bounded(engine::HttpRequest request) {
  request.maxAnswerBytes = kMaxAnswerBytes;
  request.jsonMaxDepth = kMaxAnswerDepth;
  return request;
}

}  // namespace

// Keeps a reference to http, which must outlive this client; the other arguments are moved into
// members.
RankingClient::RankingClient(engine::HttpClient& http, std::string serviceUrl, std::string listingUrl,
                             RankingDevice device, RankingRecords records, std::function<void(std::string_view)> log)
    : http_(http),
      serviceUrl_(std::move(serviceUrl)),
      listingUrl_(std::move(listingUrl)),
      device_(std::move(device)),
      records_(std::move(records)),
      log_(std::move(log)) {}

void RankingClient::say(std::string_view line) const {
  if (log_) {
    log_(line);
  } else {
    // A string_view need not end in a zero byte, so the length is passed explicitly to printf.
    std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
  }
}

bool RankingClient::succeeded(const engine::HttpResponse& response) {
  if (response.networkError) {
    say("Network error!");
    return false;
  }
  return response.json && response.json->is_object() && engine::jsonBool(*response.json, "success").value_or(false);
}

engine::RequestId RankingClient::registerDevice() {
  std::string nick = records_.global ? records_.global->nick : std::string();
  engine::Json body{{"deviceID", device_.deviceId}, {"so", device_.model}, {"locate", device_.country}, {"username", nick}};
  return http_.request(*this, bounded({"POST", serviceUrl_ + "/quobs/device/register", kPostHeaders, engine::writeJson(body)}),
                       [this](const engine::HttpResponse& response) { succeeded(response); });
}

// No callback is wanted, so the client stands in as the asking owner and done is empty.
engine::RequestId RankingClient::submitRecord(std::int64_t record, int mode) {
  return submitRecord(record, mode, *this, {});
}

engine::RequestId RankingClient::submitRecord(std::int64_t record, int mode, const engine::Owner& owner,
                                              std::function<void(bool)> done) {
  std::string nick = records_.global ? records_.global->nick : std::string();
  engine::Json body{{"record", record}, {"user", nick}, {"mode", mode}, {"deviceID", device_.deviceId}};
  // The answer is the client's own (the stored flag is set whoever asked); only `done` is the asker's.
  if (done) done = engine::whileAlive(owner, std::move(done));
  return http_.request(*this, bounded({"POST", serviceUrl_ + "/quobs/record/json/new/", kPostHeaders, engine::writeJson(body)}),
                       [this, done = std::move(done)](const engine::HttpResponse& response) {
                         bool ok = succeeded(response);
                         if (ok && records_.setValidarRecord) records_.setValidarRecord(1);
                         if (done) done(ok);
                       });
}

engine::RequestId RankingClient::fetchTopTen(int mode, const engine::Owner& owner,
                                             std::function<void(const TopTenAnswer&)> done) {
  return http_.request(*this, bounded({"GET", listingUrl_ + listingPath(mode, device_.deviceId)}),
                       [this, life = owner.lifetime(), done = std::move(done)](const engine::HttpResponse& response) {
                         if (response.networkError) {
                           say("Network error!");
                           return;
                         }
                         if (!engine::ownerAlive(life)) return;
                         if (!response.json) return;
                         std::optional<TopTenAnswer> answer = decodeTopTen(*response.json);
                         if (answer && done) done(*answer);
                       });
}

// Mode 0 selects the time listing and any other value the moves listing. An id of "a b/1" ends the
// path as "a%20b%2F1".
std::string RankingClient::listingPath(int mode, std::string_view deviceId) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string path = mode == 0 ? "/quobs/records/time/json/10/" : "/quobs/records/move/json/10/";
  // Reading bytes as unsigned keeps c >> 4 within 0 to 15; a negative char would index outside
  // kHex.
  for (unsigned char c : deviceId) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~';
    if (unreserved) {
      path.push_back(static_cast<char>(c));
    } else {
      path.push_back('%');
      path.push_back(kHex[c >> 4]);
      path.push_back(kHex[c & 15]);
    }
  }
  return path;
}

std::optional<TopTenAnswer> RankingClient::decodeTopTen(const engine::Json& answer) {
  if (!answer.is_object() || !engine::jsonBool(answer, "success").value_or(false)) return std::nullopt;
  TopTenAnswer out;
  auto entryOf = [](const engine::Json& object) -> std::optional<RankingEntry> {
    if (!object.is_object()) return std::nullopt;
    std::optional<std::string> user = engine::jsonString(object, "user");
    std::optional<std::int64_t> record = engine::jsonInt(object, "record");
    if (!user || !record) return std::nullopt;
    return RankingEntry{*user, *record};
  };
  if (const engine::Json* records = engine::jsonChild(answer, "records"); records && records->is_array()) {
    for (const engine::Json& item : *records) {
      if (out.records.size() == 10) break;
      if (std::optional<RankingEntry> entry = entryOf(item)) out.records.push_back(*entry);
    }
  }
  if (const engine::Json* own = engine::jsonChild(answer, "record")) out.record = entryOf(*own);
  out.position = engine::jsonInt(answer, "position");
  return out;
}

}  // namespace quobs
