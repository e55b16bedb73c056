// The copy loop of ticksub: every ';' becomes '\'', every other byte is
// copied unchanged, in large chunks through one fixed buffer.
#include "filter/copy.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

// Writes all n bytes, retrying after partial writes and interrupted calls.
bool write_all(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t written = ::write(fd, data, n);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    n -= static_cast<std::size_t>(written);
  }
  return true;
}

// One read, retried when a signal interrupts it; -1 on an error.
ssize_t read_some(int fd, char* buffer, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, n);
    if (got >= 0 || errno != EINTR) return got;
  }
}

}  // namespace

int ticksub_copy(int in_fd, int out_fd) {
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
