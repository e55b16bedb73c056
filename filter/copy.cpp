// The copy loop of ticksub: every ';' becomes '\'', every other byte is
// copied unchanged, in large chunks through one fixed buffer.
#include "filter/copy.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <initializer_list>

namespace mivo::filter {

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

// Set by the handler of the stop signals.
volatile std::sig_atomic_t stop_requested = 0;

extern "C" void on_stop(int) {
  stop_requested = 1;
}

// Writes all n bytes, retrying after partial writes and interrupted calls;
// a write that waits for a reader gives up when a stop has come.
bool write_all(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t written = ::write(fd, data, n);
    if (written < 0) {
      if (errno == EINTR && stop_requested == 0) continue;
      return false;
    }
    data += written;
    n -= static_cast<std::size_t>(written);
  }
  return true;
}

// One read, retried when a signal interrupts it; -1 on an error and when a
// stop has come.
ssize_t read_some(int fd, char* buffer, std::size_t n) {
  for (;;) {
    if (stop_requested != 0) return -1;
    const ssize_t got = ::read(fd, buffer, n);
    if (got >= 0 || errno != EINTR) return got;
  }
}

}  // namespace

void handle_signals() {
  struct sigaction action {};
  action.sa_handler = on_stop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a waiting read must come back with EINTR
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

int copy(int in_fd, int out_fd) {
  static char buffer[kChunkBytes];
  for (;;) {
    const ssize_t got = read_some(in_fd, buffer, sizeof buffer);
    if (got == 0) return 0;
    if (got < 0) return 1;
    for (ssize_t i = 0; i < got; ++i) {
      if (buffer[i] == ';') buffer[i] = '\'';
    }
    if (!write_all(out_fd, buffer, static_cast<std::size_t>(got))) return 1;
  }
}

}  // namespace mivo::filter
