// The real quobs-rankd program: a crash loses no answered write, and SIGTERM finishes requests in flight.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <thread>

#include "crafted_ranking.h"
#include "nginx_proxy.h"
#include "rankd_program.h"
#include "server/sqlite_store.h"
#include "blocking_store.h"
#include "test_support.h"

namespace rankd::test {
namespace {

std::string integrityCheck(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return result;
}

std::string submissionBody(const std::string& device, int mode, int record) {
  return nlohmann::json{{"record", record}, {"user", "u" + device}, {"mode", mode}, {"deviceID", device}}.dump();
}

TEST(RankdProgram, SigkillDuringABurstLosesNoAnsweredSubmission) {
  TempDir dir;
  std::string db = dir.path() + "/rank.db";
  constexpr int kWriters = 8;
  std::array<std::array<std::atomic<int>, 2>, kWriters> acked{};
  {
    Program program(db);
    ASSERT_NE(program.port(), 0) << "the program did not start";
    std::atomic<int> answered{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
      writers.emplace_back([&, w] {
        // Each writer raises its own device's record; once the program is gone requests fail and it stops.
        for (int record = 1; record < 100000; ++record) {
          int mode = record % 2;
          Reply reply = request(program.port(), "POST", "/quobs/record/json/new/",
                                submissionBody("dev" + std::to_string(w), mode, record));
          if (reply.status == 0) return;
          if (reply.status == 200 && reply.json()["success"] == true) {
            acked[w][mode] = record;
            ++answered;
          }
        }
      });
    }
    while (answered < 400) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    program.signal(SIGKILL);
    for (std::thread& t : writers) t.join();
    EXPECT_EQ(program.wait(), -1);
  }
  EXPECT_EQ(integrityCheck(db), "ok");
  Program restarted(db);
  ASSERT_NE(restarted.port(), 0);
  for (int w = 0; w < kWriters; ++w) {
    for (int mode = 0; mode < 2; ++mode) {
      nlohmann::json answer =
          request(restarted.port(), "GET", std::string("/quobs/records/") + (mode ? "move" : "time") + "/json/10/dev" +
                                               std::to_string(w))
              .json();
      ASSERT_TRUE(answer.contains("record")) << "writer " << w << " mode " << mode << ": " << answer.dump();
      EXPECT_GE(answer["record"]["record"].get<int>(), acked[w][mode].load()) << "writer " << w << " mode " << mode;
    }
  }
}

TEST(RankdProgram, SigtermFinishesARequestInFlight) {
  TempDir dir;
  Program program(dir.path() + "/rank.db");
  ASSERT_NE(program.port(), 0);
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(program.port());
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::string body = submissionBody("late", 0, 77);
  std::string head = "POST /quobs/record/json/new/ HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
                     std::to_string(body.size()) + "\r\n\r\n";
  std::string first = head + body.substr(0, 10);
  ASSERT_EQ(send(fd, first.data(), first.size(), 0), static_cast<ssize_t>(first.size()));
  // An idle keep-alive connection is closed at once on shutdown; this one must be served.
  int idle = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(idle, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let a worker accept both
  program.signal(SIGTERM);
  EXPECT_NE(program.waitForLog("finishing requests in flight").find("signal 15"), std::string::npos);
  std::string rest = body.substr(10);
  ASSERT_EQ(send(fd, rest.data(), rest.size(), 0), static_cast<ssize_t>(rest.size()));
  std::string answer;
  char buffer[4096];
  for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
  EXPECT_NE(answer.find("{\"success\":true}"), std::string::npos) << answer;
  EXPECT_EQ(recv(idle, buffer, sizeof buffer, 0), 0) << "the idle connection is closed, not answered";
  close(idle);
  EXPECT_EQ(program.wait(), 0);
  // The answered write is in the file.
  Program again(dir.path() + "/rank.db");
  EXPECT_EQ(request(again.port(), "GET", "/quobs/records/time/json/10/late").json()["record"]["record"], 77);
}

// 250,000 crafted submissions (see crafted_ranking.h) written through the embedded store in the order an
// attacker sends them, then the real program started on the file: listings answer with exact places,
// and the next ordinary write neither crashes it nor leaves a file that crashes the next start.
TEST(RankdProgram, ACraftedRankingSurvivesARestartAndTheWritesAfterIt) {
  constexpr std::uint32_t kCount = 250000;
  constexpr std::uint32_t kScore = 1000000;
  TempDir dir;
  std::string db = dir.path() + "/rank.db";
  std::vector<std::uint32_t> order = crafted::sendingOrder(kCount);
  std::atomic<std::uint32_t> committed{0};
  {
    SqliteStore store(db);
    ASSERT_TRUE(store.ok()) << store.error();
    for (std::uint32_t device : order) {
      store.submitRecord({crafted::id(device), "x", 0, kScore}, [&](bool ok) { committed += ok; });
    }
    ASSERT_TRUE(submitRecord(store, {"ordinary", "ana", 0, 5}));
  }
  ASSERT_EQ(committed.load(), kCount);
  auto place = [](const Program& program, const std::string& device) {
    nlohmann::json answer = request(program.port(), "GET", "/quobs/records/time/json/10/" + device).json();
    return answer.contains("position") ? answer["position"].get<long long>() : -1;
  };
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    Program program(db, {"--quiet"});
    ASSERT_NE(program.port(), 0);
    EXPECT_EQ(place(program, crafted::id(order.front())), 0);
    EXPECT_EQ(place(program, crafted::id(order.back())), kCount - 1);
    std::string writer = "writer" + std::to_string(start);
    Reply reply = request(program.port(), "POST", "/quobs/record/json/new/", submissionBody(writer, 0, 7));
    if (reply.status == 0) {
      int exit = program.waitExit();
      FAIL() << "no answer to the write: the program " << (exit == -1 ? "was killed by a signal" : "exited");
    }
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.json()["success"], true);
    EXPECT_EQ(place(program, writer), kCount + start) << "ties go to the writer that got there first";
    EXPECT_EQ(place(program, "ordinary"), kCount + 1 + start);
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(), 0);
  }
}

// With descriptors short, the connection cap stays below the limit and sheds the connection that has
// waited longest on its client, so a new client is answered however many idle ones came before.
TEST(RankdProgram, WithTheConnectionCapReachedANewClientIsStillAnswered) {
  TempDir dir;
  Program program(dir.path() + "/rank.db", {"--quiet", "--workers", "1"}, [] {
    rlimit files{128, 128};
    setrlimit(RLIMIT_NOFILE, &files);
  });
  ASSERT_NE(program.port(), 0);
  std::vector<int> idle;
  for (int i = 0; i < 300; ++i) {
    int fd = connectLoopback(program.port());
    ASSERT_GE(fd, 0);
    // Half of them idle, half in the middle of a request.
    if (i % 2) send(fd, "GET /healthz HTTP/1.1\r\n", 24, MSG_NOSIGNAL);
    idle.push_back(fd);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  auto asked = std::chrono::steady_clock::now();
  Reply reply = request(program.port(), "GET", "/healthz");
  EXPECT_EQ(reply.status, 200);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count(), 1.0);
  char byte;
  EXPECT_EQ(recv(idle.front(), &byte, 1, MSG_DONTWAIT), 0) << "the oldest idle connection was shed";
  for (int fd : idle) close(fd);
}

// A commit that fails for want of space turns /healthz 503; it turns 200 again once the file takes a
// write, even with no client writing (the store probes), and writes are answered again.
TEST(RankdProgram, HealthTurns503OnAFullStoreAndBack) {
  TempDir dir;
  std::string db = dir.path() + "/rank.db";
  Program program(db, {"--quiet"});
  ASSERT_NE(program.port(), 0);
  ASSERT_EQ(request(program.port(), "POST", "/quobs/record/json/new/", submissionBody("first", 0, 1)).status, 200);
  // A file size limit just above today's files stands in for a full disk.
  std::uintmax_t largest = 0;
  for (const char* suffix : {"", "-wal"}) largest = std::max(largest, std::filesystem::file_size(db + suffix));
  rlimit full{largest + 4096, RLIM_INFINITY};
  ASSERT_EQ(prlimit(program.pid(), RLIMIT_FSIZE, &full, nullptr), 0);
  int refused = 0;
  for (int i = 0; i < 2000 && refused == 0; ++i) {
    Reply reply = request(program.port(), "POST", "/quobs/record/json/new/",
                          submissionBody("d" + std::to_string(i), 0, i));
    ASSERT_TRUE(reply.status == 200 || reply.status == 503) << reply.status;
    if (reply.status == 503) ++refused;
  }
  ASSERT_EQ(refused, 1) << "no write failed under the size limit";
  EXPECT_EQ(request(program.port(), "GET", "/healthz").status, 503);
  EXPECT_EQ(request(program.port(), "GET", "/quobs/records/time/json/10/first").status, 200)
      << "listings are still answered from memory";
  rlimit roomy{RLIM_INFINITY, RLIM_INFINITY};
  ASSERT_EQ(prlimit(program.pid(), RLIMIT_FSIZE, &roomy, nullptr), 0);
  auto freed = std::chrono::steady_clock::now();
  int health = 0;
  while (std::chrono::steady_clock::now() - freed < std::chrono::seconds(4) &&
         (health = request(program.port(), "GET", "/healthz").status) != 200) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(health, 200);
  EXPECT_EQ(request(program.port(), "POST", "/quobs/record/json/new/", submissionBody("after", 0, 3)).status, 200);
}

// A database the service can read but not write is refused at start with a clear message, instead of
// serving reads and answering every write 503.
TEST(RankdProgram, RefusesToStartOnADatabaseItCannotWrite) {
  TempDir dir;
  std::string db = dir.path() + "/rank.db";
  {
    Program program(db, {"--quiet"});
    ASSERT_NE(program.port(), 0);
    ASSERT_EQ(request(program.port(), "POST", "/quobs/record/json/new/", submissionBody("a", 0, 1)).status, 200);
    program.signal(SIGTERM);
    ASSERT_EQ(program.wait(), 0);
  }
  // The directory stays open to all, so the log and index files can be made; the database is not.
  chmod(dir.path().c_str(), 0777);
  chmod(db.c_str(), 0444);
  // Root writes through file modes; the program then runs as nobody.
  bool root = geteuid() == 0;
  Program program(db, {"--quiet"}, [root] {
    if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
  });
  EXPECT_EQ(program.port(), 0) << "it started on a read-only database";
  EXPECT_EQ(program.waitExit(), 1);
  EXPECT_NE(program.waitForLog("read-only").find("cannot write"), std::string::npos);
}

// One process serves the page and its ranking, and a page from a listed origin elsewhere may read the
// ranking; a web root that is no directory stops it at start with the reason.
TEST(RankdProgram, ServesThePageAndItsRankingOnOneOrigin) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() + "/site");
  {
    std::FILE* page = std::fopen((dir.path() + "/site/index.html").c_str(), "w");
    ASSERT_NE(page, nullptr);
    std::fputs("<!DOCTYPE html>the game", page);
    std::fclose(page);
  }
  Program program(dir.path() + "/rank.db",
                  {"--quiet", "--web-root", dir.path() + "/site", "--allow-origin", "http://page.test:9000"});
  ASSERT_NE(program.port(), 0);
  Reply page = request(program.port(), "GET", "/");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.body, "<!DOCTYPE html>the game");
  EXPECT_EQ(request(program.port(), "POST", "/quobs/record/json/new/", submissionBody("w", 0, 5)).status, 200);
  std::string listing = rawExchange(program.port(),
                                    "GET /quobs/records/time/json/10/w HTTP/1.1\r\nHost: x\r\n"
                                    "Origin: http://page.test:9000\r\nConnection: close\r\n\r\n");
  EXPECT_NE(listing.find("\r\nAccess-Control-Allow-Origin: http://page.test:9000\r\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("\"record\":5"), std::string::npos) << listing;

  Program refused(dir.path() + "/other.db", {"--web-root", dir.path() + "/site/index.html"});
  EXPECT_EQ(refused.port(), 0);
  EXPECT_EQ(refused.waitExit(), 1);
  EXPECT_NE(refused.waitForLog("directory").find("is not a directory"), std::string::npos);
}


// Another process holds the database's write lock far past the request deadline while more writes
// arrive than the connection cap holds: every write is answered 503 within the deadline (or at once,
// when shed to make room), listings are answered throughout, and writes are taken again once the lock
// is gone.
TEST(RankdProgram, WritesBehindALockedDatabaseAre503AtTheDeadlineAndListingsStayAnswered) {
  TempDir dir;
  std::string db = dir.path() + "/rank.db";
  constexpr double kDeadline = 1;
  constexpr int kCap = 20;
  constexpr int kWrites = 25;
  Program program(db, {"--quiet", "--request-timeout", "1", "--max-connections", std::to_string(kCap)});
  ASSERT_NE(program.port(), 0);
  ASSERT_EQ(request(program.port(), "POST", "/quobs/record/json/new/", submissionBody("first", 0, 5)).status, 200);
  int locked[2];
  ASSERT_EQ(pipe(locked), 0);
  pid_t holder = fork();
  if (holder == 0) {
    sqlite3* handle = nullptr;
    sqlite3_open(db.c_str(), &handle);
    bool ok = sqlite3_exec(handle, "BEGIN EXCLUSIVE; INSERT INTO devices(device, name) VALUES('holder', 'h')", nullptr,
                           nullptr, nullptr) == SQLITE_OK;
    char byte = ok ? 'y' : 'n';
    [[maybe_unused]] ssize_t n = write(locked[1], &byte, 1);
    std::this_thread::sleep_for(std::chrono::seconds(4));
    sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(handle);
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(locked[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y') << "the other process could not take the lock";
  auto lockTaken = std::chrono::steady_clock::now();

  // Each write is sent whole before the next connects, so every connection the server may shed for a
  // newcomer holds a request (one still silent would rightly be shed unanswered).
  std::vector<std::pair<int, double>> writes(kWrites);
  std::vector<std::thread> writers;
  for (int i = 0; i < kWrites; ++i) {
    std::string body = submissionBody("w" + std::to_string(i), 0, 9);
    int fd = connectLoopback(program.port());
    ASSERT_GE(fd, 0);
    auto asked = std::chrono::steady_clock::now();
    std::string text = "POST /quobs/record/json/new/ HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n\r\n" + body;
    ASSERT_EQ(send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
    writers.emplace_back([&writes, i, fd, asked] {
      std::string answer;
      char buffer[4096];
      for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
      close(fd);
      writes[i] = {parseReply(answer).status, std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count()};
    });
  }
  std::vector<std::pair<int, double>> listings;
  while (std::chrono::steady_clock::now() - lockTaken < std::chrono::milliseconds(2500)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto asked = std::chrono::steady_clock::now();
    int status = request(program.port(), "GET", "/quobs/records/time/json/10/first").status;
    listings.push_back({status, std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count()});
  }
  for (std::thread& t : writers) t.join();
  for (int i = 0; i < kWrites; ++i) {
    SCOPED_TRACE("write " + std::to_string(i));
    EXPECT_EQ(writes[i].first, 503) << "after " << writes[i].second << " s";
    EXPECT_LT(writes[i].second, kDeadline + 0.4);
  }
  for (auto [status, seconds] : listings) {
    EXPECT_EQ(status, 200);
    EXPECT_LT(seconds, 0.3);
  }
  int holderStatus = 0;
  waitpid(holder, &holderStatus, 0);
  int status = 0;
  for (int i = 0; i < 100 && status != 200; ++i) {
    status = request(program.port(), "POST", "/quobs/record/json/new/", submissionBody("after", 0, 3)).status;
    if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(status, 200) << "writes were not taken again after the lock";
  std::string metrics = request(program.port(), "GET", "/metrics").body;
  for (const char* counter : {"rankd_store_deadline_total ", "rankd_connections_shed_total "}) {
    std::size_t at = metrics.find(std::string("\n") + counter);
    ASSERT_NE(at, std::string::npos) << counter << "missing from:\n" << metrics;
    EXPECT_GT(std::stoll(metrics.substr(at + 1 + std::strlen(counter))), 0) << counter;
  }
}


// The resident memory of process `pid` in KiB (0 when unreadable).
long residentKib(pid_t pid) {
  std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (!status) return 0;
  char line[256];
  long kib = 0;
  while (std::fgets(line, sizeof line, status)) {
    if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1) break;
  }
  std::fclose(status);
  return kib;
}

// Asks for the listings of `count` distinct 128-byte device ids starting at `first`, pipelined on one
// connection a batch at a time; the number answered 200.
int listManyIds(std::uint16_t port, int first, int count) {
  int fd = connectLoopback(port);
  if (fd < 0) return 0;
  int answered = 0;
  constexpr int kBatch = 200;
  for (int done = 0; done < count; done += kBatch) {
    std::string batch;
    int inBatch = std::min(kBatch, count - done);
    for (int i = 0; i < inBatch; ++i) {
      char id[16];
      std::snprintf(id, sizeof id, "%08x", first + done + i);
      batch += "GET /quobs/records/time/json/10/" + std::string(120, 'd') + id + " HTTP/1.1\r\nHost: x\r\n\r\n";
    }
    if (send(fd, batch.data(), batch.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(batch.size())) break;
    std::string answers;
    int seen = 0;
    char buffer[65536];
    while (seen < inBatch) {
      ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      answers.append(buffer, static_cast<std::size_t>(n));
      seen = 0;
      for (std::size_t at = 0; (at = answers.find("HTTP/1.1 ", at)) != std::string::npos; ++at) ++seen;
    }
    for (std::size_t at = 0; (at = answers.find("HTTP/1.1 200", at)) != std::string::npos; ++at) ++answered;
    if (seen < inBatch) break;
  }
  close(fd);
  return answered;
}

// A flood of distinct long device ids (each a new key of the per-device limiter) grows the rate-limit
// table only to its byte bound, not to its key bound.
TEST(RankdProgram, TheRateLimitTableStaysWithinItsMemoryBound) {
  TempDir dir;
  Program program(dir.path() + "/rank.db",
                  {"--quiet", "--device-rate", "1000", "--device-burst", "1000", "--rate-memory-mb", "2"});
  ASSERT_NE(program.port(), 0);
  constexpr int kClients = 4;
  constexpr int kIdsEach = 20000;
  // A first round brings the workers' buffers and arenas to their working size.
  ASSERT_EQ(listManyIds(program.port(), 1 << 28, 2000), 2000);
  long before = residentKib(program.pid());
  std::vector<std::thread> clients;
  std::atomic<int> answered{0};
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] { answered += listManyIds(program.port(), c * kIdsEach, kIdsEach); });
  }
  for (std::thread& t : clients) t.join();
  ASSERT_EQ(answered, kClients * kIdsEach);
  long grown = residentKib(program.pid()) - before;
  // 80,000 keys of this size take about 24 MB unbounded; the table may take 2 MB.
  EXPECT_LT(grown, 6 * 1024) << "grew " << grown << " KiB";
}

// A listing asked through nginx over TLS, from loopback address `source`, with `forwardedFor` sent as
// the client's own X-Forwarded-For when not empty.
struct ProxiedReply {
  long status = 0;
  long httpVersion = 0;
  std::string error;
};

ProxiedReply listThroughProxy(const NginxProxy& proxy, const std::string& source, const std::string& forwardedFor = "") {
  ProxiedReply reply;
  CURL* curl = curl_easy_init();
  std::string url = "https://127.0.0.1:" + std::to_string(proxy.port()) + "/quobs/records/time/json/10/x";
  std::string certificate = proxy.certificate();
  curl_slist* headers = nullptr;
  if (!forwardedFor.empty()) headers = curl_slist_append(headers, ("X-Forwarded-For: " + forwardedFor).c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_INTERFACE, source.c_str());
  curl_easy_setopt(curl, CURLOPT_CAINFO, certificate.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char*, std::size_t size, std::size_t count, void*) {
    return size * count;
  });
  CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_getinfo(curl, CURLINFO_HTTP_VERSION, &reply.httpVersion);
  } else {
    reply.error = curl_easy_strerror(code);
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return reply;
}

// The deployment's nginx site file in front of the program, TLS and HTTP/2 to the clients. Every bucket
// holds two requests, so a third counted under one address is 429. Clients reach nginx from different
// loopback addresses; nginx reaches the program from 127.0.0.1.
TEST(RankdProgram, BehindNginxEachClientHasItsOwnBucketAndNoneChoosesOne) {
  TempDir dir;
  const std::vector<std::string> limit{"--address-rate", "0.001", "--address-burst", "2"};
  std::vector<std::string> trusting = limit;
  trusting.insert(trusting.end(), {"--trusted-proxy", "127.0.0.1/32"});
  Program program(dir.path() + "/rank.db", trusting);
  ASSERT_NE(program.port(), 0);
  NginxProxy proxy(QUOBS_NGINX_SITE, {program.port()});
  if (!proxy.failure().empty()) GTEST_SKIP() << proxy.failure();

  ProxiedReply first = listThroughProxy(proxy, "127.0.0.3");
  ASSERT_EQ(first.error, "");
  EXPECT_EQ(first.httpVersion, CURL_HTTP_VERSION_2_0) << "nginx answers players over HTTP/2";
  EXPECT_NE(first.status, 429);
  EXPECT_NE(listThroughProxy(proxy, "127.0.0.3").status, 429);
  EXPECT_EQ(listThroughProxy(proxy, "127.0.0.3").status, 429);
  // Another player behind the same proxy has a bucket of their own.
  EXPECT_NE(listThroughProxy(proxy, "127.0.0.4").status, 429);

  // A player naming someone else, or someone new each time, is counted under their own address.
  EXPECT_NE(listThroughProxy(proxy, "127.0.0.5", "127.0.0.4").status, 429);
  EXPECT_NE(listThroughProxy(proxy, "127.0.0.5", "198.51.100.1").status, 429);
  EXPECT_EQ(listThroughProxy(proxy, "127.0.0.5", "198.51.100.2").status, 429);
  // Nor does talking to the program directly with the header help: the peer is not a trusted proxy.
  auto direct = [&](const std::string& named) {
    std::string bytes = "GET /quobs/records/time/json/10/x HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: " + named +
                        "\r\nConnection: close\r\n\r\n";
    return parseReply(rawExchange(program.port(), bytes, "127.0.0.6")).status;
  };
  EXPECT_NE(direct("127.0.0.4"), 429);
  EXPECT_NE(direct("198.51.100.3"), 429);
  EXPECT_EQ(direct("198.51.100.4"), 429);

  // The request log names the players, never the proxy.
  std::string log = program.waitForLog("X-Forwarded-For from untrusted peer 127.0.0.6 ignored");
  log += program.waitForLog("\"addr\":\"127.0.0.6\"");
  for (const char* player : {"127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
    EXPECT_NE(log.find(std::string("\"addr\":\"") + player + "\""), std::string::npos) << player;
  }
  EXPECT_EQ(log.find("\"addr\":\"127.0.0.1\""), std::string::npos);
  EXPECT_NE(log.find("X-Forwarded-For from untrusted peer 127.0.0.6 ignored"), std::string::npos);

  // The same nginx in front of a program that does not trust it: every player is counted under
  // nginx's address, whatever they send.
  TempDir otherDir;
  std::vector<std::string> distrusting = limit;
  distrusting.insert(distrusting.end(), {"--trusted-proxy", "127.0.0.9"});
  Program distrustful(otherDir.path() + "/rank.db", distrusting);
  ASSERT_NE(distrustful.port(), 0);
  NginxProxy untrusted(QUOBS_NGINX_SITE, {distrustful.port()});
  ASSERT_EQ(untrusted.failure(), "");
  EXPECT_NE(listThroughProxy(untrusted, "127.0.0.3").status, 429);
  EXPECT_NE(listThroughProxy(untrusted, "127.0.0.4", "198.51.100.4").status, 429);
  EXPECT_EQ(listThroughProxy(untrusted, "127.0.0.5", "198.51.100.5").status, 429);
}

// The README shows the site files the proxy tests run, so they cannot drift apart.
TEST(RankdProgram, TheReadmeShowsTheNginxSiteFilesTheTestsRun) {
  for (const char* path : {QUOBS_NGINX_SITE, QUOBS_NGINX_WEB_SITE}) {
    std::string site = readFile(path);
    ASSERT_FALSE(site.empty()) << path;
    EXPECT_NE(readFile(QUOBS_README).find("```nginx\n" + site + "```\n"), std::string::npos)
        << "README.md's nginx block differs from " << path;
  }
}

// One answer through nginx over TLS: status, headers (names in lower case) and body as sent.
struct FetchedReply {
  long status = 0;
  std::map<std::string, std::string> headers;
  std::string body;
  std::string error;
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? "" : it->second;
  }
};

FetchedReply fetchThroughProxy(const NginxProxy& proxy, const std::string& path,
                               const std::vector<std::string>& headerLines = {}) {
  FetchedReply reply;
  CURL* curl = curl_easy_init();
  std::string url = "https://127.0.0.1:" + std::to_string(proxy.port()) + path;
  std::string certificate = proxy.certificate();
  curl_slist* headers = nullptr;
  for (const std::string& line : headerLines) headers = curl_slist_append(headers, line.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Sent as written: a client bent on leaving the root does not tidy its dots away.
  curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(curl, CURLOPT_CAINFO, certificate.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* data, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
  });
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, +[](char* data, std::size_t size, std::size_t count, void* map) {
    std::string line(data, size * count);
    std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::string value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ')) value.erase(0, 1);
      while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
      (*static_cast<std::map<std::string, std::string>*>(map))[name] = value;
    }
    return size * count;
  });
  CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_OK) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  } else {
    reply.error = curl_easy_strerror(code);
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return reply;
}

// The deployment's site file for the page serves it as --web-root does: the types, the gzip sibling,
// revalidation, and nothing outside the root.
TEST(RankdProgram, TheNginxPageSiteServesThePageAsTheWebRootDoes) {
  TempDir dir;
  const std::string root = dir.path() + "/site";
  std::filesystem::create_directories(root + "/art");
  auto write = [](const std::string& path, const std::string& contents) { std::ofstream(path, std::ios::binary) << contents; };
  const std::string wasm("\0asm\1\0\0\0", 8);
  write(root + "/index.html", "<!DOCTYPE html>page");
  write(root + "/quobs.wasm", wasm);
  write(root + "/quobs.js", "plain script");
  write(root + "/quobs.js.gz", "gzip script");
  write(root + "/.hidden", "SECRET hidden");
  write(dir.path() + "/secret.txt", "SECRET outside");
  std::filesystem::create_symlink(dir.path() + "/secret.txt", root + "/leak.txt");
  // nginx's workers read as another user.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
  }
  chmod(dir.path().c_str(), 0755);
  NginxProxy proxy(QUOBS_NGINX_WEB_SITE, {}, root);
  if (!proxy.failure().empty()) GTEST_SKIP() << proxy.failure();

  struct Case {
    const char* path;
    std::vector<std::string> headers;
    const char* type;
    std::string body;
    const char* coding;
  };
  const Case served[] = {
      {"/", {}, "text/html; charset=utf-8", "<!DOCTYPE html>page", ""},
      {"/quobs.wasm", {}, "application/wasm", wasm, ""},
      {"/quobs.js", {}, "text/javascript; charset=utf-8", "plain script", ""},
      {"/quobs.js", {"Accept-Encoding: gzip, br"}, "text/javascript; charset=utf-8", "gzip script", "gzip"},
  };
  for (const Case& c : served) {
    FetchedReply reply = fetchThroughProxy(proxy, c.path, c.headers);
    ASSERT_EQ(reply.error, "") << c.path;
    EXPECT_EQ(reply.status, 200) << c.path;
    EXPECT_EQ(reply.header("content-type"), c.type) << c.path;
    EXPECT_EQ(reply.body, c.body) << c.path;
    EXPECT_EQ(reply.header("content-encoding"), c.coding) << c.path;
    EXPECT_EQ(reply.header("cache-control"), "no-cache") << c.path;
    EXPECT_FALSE(reply.header("etag").empty()) << c.path;
  }
  FetchedReply gzip = fetchThroughProxy(proxy, "/quobs.js", {"Accept-Encoding: gzip"});
  EXPECT_EQ(gzip.header("vary"), "Accept-Encoding");
  FetchedReply again = fetchThroughProxy(proxy, "/quobs.js", {"If-None-Match: " + fetchThroughProxy(proxy, "/quobs.js").header("etag")});
  EXPECT_EQ(again.status, 304);
  EXPECT_EQ(again.body, "");
  EXPECT_EQ(again.header("cache-control"), "no-cache");

  for (const char* path : {"/../secret.txt", "/%2e%2e/secret.txt", "/art/%2e%2e/%2e%2e/secret.txt", "/leak.txt",
                           "/.hidden", "/art/", "/missing.js", "/index.html%00.js"}) {
    FetchedReply reply = fetchThroughProxy(proxy, path);
    ASSERT_EQ(reply.error, "") << path;
    EXPECT_GE(reply.status, 400) << path;
    EXPECT_EQ(reply.body.find("SECRET"), std::string::npos) << path;
  }
}

// Clients that pipeline listings and never read fill the server's buffers; once they are gone the
// memory goes back to the system, not only to the allocator.
TEST(RankdProgram, MemoryTakenByNonReadersIsGivenBackWhenTheyLeave) {
  TempDir dir;
  Program program(dir.path() + "/rank.db", {"--quiet"});
  ASSERT_NE(program.port(), 0);
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(request(program.port(), "POST", "/quobs/record/json/new/",
                      submissionBody("d" + std::to_string(i), 0, 100 + i)).status, 200);
  }
  long base = residentKib(program.pid());
  std::string pipeline;
  for (int i = 0; i < 400; ++i) pipeline += "GET /quobs/records/time/json/10/d1 HTTP/1.1\r\nHost: x\r\n\r\n";
  std::vector<int> silent;
  for (int i = 0; i < 1500; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int small = 4096;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(program.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    timeval quick{0, 20000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &quick, sizeof quick);
    send(fd, pipeline.data(), pipeline.size(), MSG_NOSIGNAL);
    silent.push_back(fd);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // Players who stay: their connections, made last, sit above the attack's buffers in the heap.
  std::vector<int> staying;
  for (int i = 0; i < 50; ++i) {
    staying.push_back(connectLoopback(program.port()));
    send(staying.back(), pipeline.data(), 200, MSG_NOSIGNAL);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  long peak = residentKib(program.pid());
  for (int fd : silent) close(fd);
  // Closes are seen at once; the heap is trimmed within a second of the buffers being freed.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  long after = residentKib(program.pid());
  ASSERT_GT(peak - base, 16 * 1024) << "the clients did not fill the server's buffers";
  EXPECT_LT(after - base, (peak - base) / 4) << "base " << base << " KiB, peak " << peak << " KiB, after " << after;
  EXPECT_EQ(request(program.port(), "GET", "/healthz").status, 200);
  for (int fd : staying) close(fd);
}

}  // namespace
}  // namespace rankd::test
