// Pipes for the tests of blocked writes: one filled until it takes no more,
// and emptied again by a stand-in for the reader.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <string>

namespace mivo::test {

// Fills the pipe through its write end, made non-blocking, until it takes no
// more; returns how many bytes it holds.
inline std::size_t fill_pipe(int write_end) {
  const int flags = ::fcntl(write_end, F_GETFL);
  ::fcntl(write_end, F_SETFL, flags | O_NONBLOCK);
  const std::string chunk(4096, 'f');
  std::size_t held = 0;
  for (ssize_t n; (n = ::write(write_end, chunk.data(), chunk.size())) > 0;) {
    held += static_cast<std::size_t>(n);
  }
  return held;
}

// Reads the bytes fill_pipe left in the pipe, so that a writer waiting on it
// can go on; stops early when the pipe ends.
inline void drain_pipe(int read_end, std::size_t held) {
  std::string drained(held, '\0');
  for (std::size_t got = 0; got < held;) {
    const ssize_t n = ::read(read_end, drained.data() + got, held - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
}

}  // namespace mivo::test
