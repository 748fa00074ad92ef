#pragma once

// The real quobs-rankd program as a child process; the including target defines QUOBS_RANKD_PATH.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#ifndef QUOBS_RANKD_PATH
#error "QUOBS_RANKD_PATH names the quobs-rankd binary"
#endif

namespace rankd::test {

// A quobs-rankd child process with its stdout and stderr on pipes.
class Program {
 public:
  /// `extra` flags follow the defaults; `inChild` runs in the child just before the program starts.
  explicit Program(const std::string& db, std::vector<std::string> extra = {},
                   const std::function<void()>& inChild = {}) {
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
    std::vector<std::string> args{"quobs-rankd",   "--listen",       "127.0.0.1:0", "--db", db, "--workers", "4",
                                  "--device-rate", "0",              "--address-rate", "0",  "--drain-timeout", "5"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      dup2(err[1], 2);
      if (inChild) inChild();
      execv(QUOBS_RANKD_PATH, argv.data());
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
  pid_t pid() const { return pid_; }
  void signal(int number) { kill(pid_, number); }
  // Waits for the child; its exit status, or -1 when it was killed by a signal.
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Waits for the child to exit by itself (up to 10 s); its exit status, or -1.
  int waitExit() {
    for (int i = 0; i < 1000; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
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

}  // namespace rankd::test
