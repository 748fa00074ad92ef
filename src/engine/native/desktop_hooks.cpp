// The desktop side of the native layer: SDL message boxes and helper programs (xdg-open,
// xdg-email) started without a shell. Children are reaped without blocking, so none is left a zombie.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/native/desktop_hooks.h"
#include "engine/native/message_box.h"
#include "engine/native/native_ui.h"

extern char** environ;

namespace engine {

namespace {

// A helper program started for the player (a mail composer, a browser), and who waits to hear
// whether it took its request.
struct Helper {
  pid_t pid;
  std::string command;
  std::chrono::steady_clock::time_point started;
  OnHandover settled;
};

std::string joined(const std::vector<std::string>& argv) {
  std::string out;
  for (const auto& a : argv) out += (out.empty() ? "" : " ") + a;
  return out;
}

// Our own helpers only: other parts of the program may have children of their own. A helper that
// fails (xdg-email with no mail program set up, say) is said in the log with its whole command, so
// what it was given (the attached file) can be found. Who waits for a helper's verdict is told
// after the list is settled, so what they do may start another helper.
void reap(std::vector<Helper>& children, const std::function<void(std::string_view)>& log, int handoverMs) {
  std::vector<std::pair<OnHandover, bool>> verdicts;
  const auto now = std::chrono::steady_clock::now();
  std::erase_if(children, [&log, &verdicts, now, handoverMs](Helper& h) {
    int status = 0;
    if (::waitpid(h.pid, &status, WNOHANG) == 0) {
      if (h.settled && now - h.started >= std::chrono::milliseconds(handoverMs))
        verdicts.emplace_back(std::exchange(h.settled, nullptr), true);
      return false;
    }
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
      log("native: " + h.command + " failed with status " + std::to_string(WEXITSTATUS(status)));
    } else if (WIFSIGNALED(status)) {
      log("native: " + h.command + " ended by signal " + std::to_string(WTERMSIG(status)));
    }
    if (h.settled) verdicts.emplace_back(std::move(h.settled), ok);
    return true;
  });
  for (auto& [settled, ok] : verdicts) settled(ok);
}

// At the end of the program: helpers get a moment to finish (a browser opener hands over and ends),
// then are ended, so none is left running or unreaped behind the game.
void finish(std::vector<Helper>& children, const std::function<void(std::string_view)>& log) {
  constexpr int kGraceSteps = 50, kStepMicros = 20000;  // one second in all, then again after SIGTERM
  // Who waited for a verdict may be gone already; nobody is told any more.
  for (Helper& h : children) h.settled = nullptr;
  for (int i = 0; i < kGraceSteps && !children.empty(); ++i) {
    reap(children, log, 0);
    if (!children.empty()) ::usleep(kStepMicros);
  }
  for (const auto& h : children) {
    log("native: ending " + h.command + " still running at exit");
    ::kill(h.pid, SIGTERM);
  }
  for (int i = 0; i < kGraceSteps && !children.empty(); ++i) {
    reap(children, log, 0);
    if (!children.empty()) ::usleep(kStepMicros);
  }
  for (const auto& h : children) {
    ::kill(h.pid, SIGKILL);
    ::waitpid(h.pid, nullptr, 0);
  }
  children.clear();
}

bool launch(std::vector<Helper>& children, const std::vector<std::string>& argv, OnHandover settled,
            const std::function<void(std::string_view)>& log, int handoverMs) {
  reap(children, log, handoverMs);
  if (argv.empty()) return false;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  children.push_back({pid, joined(argv), std::chrono::steady_clock::now(), std::move(settled)});
  return true;
}

}  // namespace

std::vector<std::string> xdgEmailCommand(const MailRequest& mail) {
  std::vector<std::string> argv{"xdg-email", "--utf8"};
  if (!mail.subject.empty()) argv.insert(argv.end(), {"--subject", mail.subject});
  if (!mail.body.empty()) argv.insert(argv.end(), {"--body", mail.body});
  for (const auto& file : mail.attachments) argv.insert(argv.end(), {"--attach", file});
  argv.insert(argv.end(), mail.to.begin(), mail.to.end());
  return argv;
}

NativeHooks platformNativeHooks(void* window, std::function<void(std::string_view)> log, int handoverMs) {
  if (!log) {
    log = [](std::string_view line) { std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data()); };
  }
  NativeHooks hooks;
  hooks.showAlert = [window](const Alert& alert) { return showMessageBox(window, alert); };
  auto children = std::make_shared<std::vector<Helper>>();
  hooks.openUrl = [children, log, handoverMs](const std::string& url, OnHandover settled) {
    return launch(*children, {"xdg-open", url}, std::move(settled), log, handoverMs);
  };
  hooks.composeMail = [children, log, handoverMs](const MailRequest& mail, OnHandover settled) {
    return launch(*children, xdgEmailCommand(mail), std::move(settled), log, handoverMs);
  };
  hooks.poll = [children, log, handoverMs] { reap(*children, log, handoverMs); };
  hooks.shutdown = [children, log] { finish(*children, log); };
  return hooks;
}

}  // namespace engine
