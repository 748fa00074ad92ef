// A closed-loop load engine shared by the HTTP and raw Redis load tools, so both servers meet the same
// client: each connection has one request in flight at a time (as a game does), and a few threads
// each drive their share of the connections from one epoll loop. A thread per connection blocked in
// recv costs the machine a wake-up and a context switch per request on both sides, and on a machine
// it shares with the server that cost, not the server, set the figure.
#pragma once

#include <cstddef>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

struct LoadShape {
  int connections = 1;
  // 0: one per four cores, at most one per connection.
  int threads = 0;
  double seconds = 10;
};

struct Protocol {
  // A connected, blocking or not, TCP socket; -1 on failure.
  std::function<int()> connect;
  // The next request of a connection, drawn with that connection's generator.
  std::function<std::string(std::mt19937_64&)> request;
  // The length of the one complete answer at the front of `received`, 0 while it is incomplete, -1
  // when the bytes cannot be an answer. Sets `ok` when the answer is a success.
  std::function<long(std::string_view received, bool& ok)> answer;
};

struct LoadResult {
  std::vector<double> latenciesMs;  // sorted
  long failures = 0;                // answers that were not a success
  long broken = 0;                  // connections that failed, closed or sent garbage
  double seconds = 0;

  double rate() const { return seconds > 0 ? static_cast<double>(latenciesMs.size()) / seconds : 0; }
  double percentileMs(double p) const;
};

LoadResult runClosedLoop(const LoadShape& shape, const Protocol& protocol);

// A loopback TCP connection to port with Nagle off.
int connectLoopback(int port);

}  // namespace bench
