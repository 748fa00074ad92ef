/*
 * Records SIGTERM in a flag and writes to a non-blocking pipe, so both loops that test the flag
 * and loops asleep in poll() notice it.
 */
#include "engine/app/terminate_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace engine::terminate_signal {
namespace {

volatile std::sig_atomic_t asked = 0;
int pipeFds[2] = {-1, -1};

void onTerminate(int) {
  asked = 1;
  // write() is async-signal-safe; a full pipe already wakes the reader.
  const char byte = 1;
  if (pipeFds[1] >= 0) (void)!::write(pipeFds[1], &byte, 1);
}

}  // namespace

void install() {
  // An open pipe marks an earlier install.
  if (pipeFds[0] >= 0) return;
  // Without a pipe the handler still sets the flag.
  if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) pipeFds[0] = pipeFds[1] = -1;
  struct sigaction sa {};
  sa.sa_handler = onTerminate;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  sigaction(SIGTERM, &sa, nullptr);
}

bool requested() { return asked != 0; }

int wakeFd() { return pipeFds[0]; }

}  // namespace engine::terminate_signal
