// Ctrl-C handling and the console pause.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <initializer_list>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace mivo::platform {
namespace {

extern "C" void on_interrupt(int) {
  state.interrupt_flag = 1;
}

// Reads from the terminal until a newline or the end of its input. A Ctrl-C
// there interrupts the read and ends the run.
void wait_for_newline(int fd) {
  std::array<char, 128> chunk{};
  for (;;) {
    if (state.interrupt_flag != 0) {
      ::close(fd);
      end_run(2);
    }
    ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || std::memchr(chunk.data(), '\n', static_cast<std::size_t>(n)) != nullptr) return;
  }
}

// The same wait on the test source: consumes up to its next newline.
void wait_for_source_newline() {
  if (state.interrupt_flag != 0) end_run(2);
  while (process.console_pos < process.console_size) {
    if (process.console_data[process.console_pos++] == '\n') return;
  }
}

}  // namespace

void install_interrupt_handler() {
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking read must come back with EINTR
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

bool interrupt_pending() {
  return state.interrupt_flag != 0;
}

void clear_interrupt() {
  state.interrupt_flag = 0;
}

void pause_for_enter() {
  flush(kStderr);
  flush(kStdout);
  if (process.console_data != nullptr) {
    wait_for_source_newline();
    return;
  }
  int fd = ::open("/dev/tty", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  wait_for_newline(fd);
  ::close(fd);
}

void set_console_source(const char* data, std::size_t size) {
  process.console_data = data;
  process.console_size = data == nullptr ? 0 : size;
  process.console_pos = 0;
}

}  // namespace mivo::platform
