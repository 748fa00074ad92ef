// Drives the probe program through pipes: one JSON line per command on stdout, logs on stderr,
// `quit`, end of input and SIGTERM all send the exit event and end the process.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The test's side of one running probe: in is written to reach its stdin, out is read to get its
// stdout. Stderr has no pipe; it goes to a file that the tests read after the process has ended.
struct Child {
  pid_t pid = -1;
  int in = -1, out = -1;
};

// Starts the probe with its three standard streams redirected and returns the parent's pipe ends.
// The caller must reap the pid and close both descriptors, through finish() or by hand.
Child spawnProbe(const fs::path& dir, const fs::path& errFile) {
  int toChild[2], fromChild[2];
  EXPECT_EQ(pipe(toChild), 0);
  EXPECT_EQ(pipe(fromChild), 0);
  Child c;
  c.pid = fork();
  if (c.pid == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    // O_TRUNC empties the log at each spawn, so a second probe with the same errFile can't pass on
    // the first one's lines.
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    // The child's copies of the parent's ends must go: while it held a write end of its own stdin,
    // it would never see end of input.
    close(toChild[1]);
    close(fromChild[0]);
    const std::string docs = (dir / "docs").string(), res = (dir / "res").string();
    execl(PROBE_PATH, PROBE_PATH, "--headless", "--documents", docs.c_str(), "--resources", res.c_str(), "--seed",
          "3", static_cast<char*>(nullptr));
    // Reached when execl fails. _exit skips the exit handlers and stdio buffers inherited from the
    // test process, and 127 fails the exit status checks.
    _exit(127);
  }
  // With the parent's copy of the write end closed, readLine() sees end of file once the probe is
  // gone instead of blocking.
  close(toChild[0]);
  close(fromChild[1]);
  c.in = toChild[1];
  c.out = fromChild[0];
  return c;
}

void send(const Child& c, const std::string& line) {
  const std::string l = line + "\n";
  ASSERT_EQ(write(c.in, l.data(), l.size()), static_cast<ssize_t>(l.size()));
}

// Reads a byte at a time so that nothing after the newline is taken from the next answer. End of
// file returns what has been gathered, so a closed stdout gives "".
std::string readLine(const Child& c) {
  std::string line;
  char ch;
  while (read(c.out, &ch, 1) == 1) {
    if (ch == '\n') return line;
    line += ch;
  }
  return line;
}

// Closing stdin comes before the wait, since a probe still reading commands would otherwise never
// end. Returns the raw wait status, to be decoded with WIFEXITED and WEXITSTATUS.
int finish(Child& c) {
  close(c.in);
  int status = 0;
  waitpid(c.pid, &status, 0);
  close(c.out);
  return status;
}

std::string slurp(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class ProtocolTest : public ::testing::Test {
 protected:
  // The process id keeps test processes running at the same time apart. err is built from dir, so
  // dir has to be declared first.
  fs::path dir = fs::temp_directory_path() / ("engine_protocol_test_" + std::to_string(getpid()));
  fs::path err = dir / "stderr.log";
  void SetUp() override { fs::create_directories(dir / "res"); }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(ProtocolTest, EachCommandGetsOneJsonLineAndQuitEndsTheProcess) {
  Child c = spawnProbe(dir, err);
  // Refused steps leave the clock alone: 100, then 100 + 1000 = 1100, then 1100 + 100 = 1200.
  const std::vector<std::pair<std::string, json>> script = {
      {"step 100", {{"time", 100}}},
      {"scene", {{"scene", "probe"}, {"previous", nullptr}}},
      {"tap 160 240", {{"ok", true}}},
      {"nonsense 1 2", {{"error", "unknown command nonsense"}}},
      {"step", {{"error", "step expects MS from 0 to 3600000"}}},
      {"step 1000", {{"time", 1100}}},
      // More frames than the frame counter holds: refused at once, and the clock goes on.
      {"step 72000000000", {{"error", "step expects MS from 0 to 3600000"}}},
      {"step 3600001", {{"error", "step expects MS from 0 to 3600000"}}},
      {"step 100", {{"time", 1200}}},
      {"quit", {{"ok", true}}},
  };
  for (const auto& [command, answer] : script) {
    send(c, command);
    const std::string line = readLine(c);
    // With exceptions off, a malformed answer fails this comparison and is printed, and the script
    // goes on.
    EXPECT_EQ(json::parse(line, nullptr, false), answer) << command << " -> " << line;
  }
  // Nothing more is written after quit, and the process ends cleanly.
  EXPECT_EQ(readLine(c), "");
  const int status = finish(c);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string log = slurp(err);
  EXPECT_NE(log.find("probe touched\n"), std::string::npos);
  EXPECT_NE(log.find("exit event\n"), std::string::npos);
  EXPECT_EQ(log.find("exit event\nexit event"), std::string::npos);
}

TEST_F(ProtocolTest, SigtermAndEndOfInputAlsoSendTheExitEvent) {
  Child c = spawnProbe(dir, err);
  send(c, "step 40");
  EXPECT_EQ(json::parse(readLine(c)), json({{"time", 40}}));
  // The answer to step shows that the loop is running before the signal is sent. Stdin stays open
  // until after the wait, so end of input can't be what ended the process.
  kill(c.pid, SIGTERM);
  int status = 0;
  waitpid(c.pid, &status, 0);
  close(c.in);
  close(c.out);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(slurp(err).find("exit event\n"), std::string::npos);

  Child d = spawnProbe(dir, err);
  send(d, "scene");
  readLine(d);
  status = finish(d);  // closes stdin
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(slurp(err).find("exit event\n"), std::string::npos);
}

}  // namespace
