// The real quobs-rankd program: a crash loses no answered write, and SIGTERM finishes requests in flight.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "test_support.h"

namespace rankd::test {
namespace {

// A quobs-rankd child process with its stdout and stderr on pipes.
class Program {
 public:
  explicit Program(const std::string& db) {
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      dup2(err[1], 2);
      execl(QUOBS_RANKD_PATH, "quobs-rankd", "--listen", "127.0.0.1:0", "--db", db.c_str(), "--workers", "4",
            "--device-rate", "0", "--address-rate", "0", "--drain-timeout", "5", nullptr);
      _exit(127);
    }
    close(out[1]);
    close(err[1]);
    stdout_ = out[0];
    stderr_ = err[0];
    std::string line = readUntil(stdout_, "\n");
    std::size_t colon = line.find("127.0.0.1:");
    if (colon != std::string::npos) port_ = static_cast<std::uint16_t>(std::stoi(line.substr(colon + 10)));
  }
  ~Program() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (stdout_ >= 0) close(stdout_);
    if (stderr_ >= 0) close(stderr_);
  }
  std::uint16_t port() const { return port_; }
  void signal(int number) { kill(pid_, number); }
  // Waits for the child; its exit status, or -1 when it was killed by a signal.
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Reads the child's stderr until `marker` shows up (or 10 s pass).
  std::string waitForLog(const std::string& marker) { return readUntil(stderr_, marker); }

 private:
  static std::string readUntil(int fd, const std::string& marker) {
    std::string text;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (text.find(marker) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char c;
      if (read(fd, &c, 1) != 1) break;
      text.push_back(c);
    }
    return text;
  }

  pid_t pid_ = -1;
  bool reaped_ = false;
  int stdout_ = -1;
  int stderr_ = -1;
  std::uint16_t port_ = 0;
};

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

}  // namespace
}  // namespace rankd::test
