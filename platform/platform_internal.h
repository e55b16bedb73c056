// State shared by the .cpp files of the operating-system layer; not part of
// its public interface.
#pragma once

#include <array>
#include <csignal>
#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace mivo::platform {

inline constexpr int kInBytes = 8192;
inline constexpr int kOutBytes = 8192;
inline constexpr int kNameBytes = 4096;

// One handle: the descriptor behind it with its two buffers. A handle is
// open for reading or for writing, never both.
struct Handle {
  bool open;
  bool writing;
  bool crlf;     // newline goes out as CR LF
  bool failed;   // a write on this handle has failed
  bool ended;    // end of file or Ctrl-Z met: nothing more is delivered
  bool owns_fd;  // the descriptor is closed with the handle
  bool lost;     // a standard descriptor that was closed when the program started
  int fd;
  int nul_run;  // NUL bytes read in a row
  int in_pos;   // next unread byte of in_buf
  int in_len;   // bytes held in in_buf
  int out_len;  // bytes waiting in out_buf
};

// The buffers of a handle. They are kept apart from the state, which reset()
// sets anew: what they hold counts only up to in_len and out_len, and the
// name is written when the handle is opened, so the pages of the buffers
// never used stay untouched (the program's memory stays small).
struct HandleBuffers {
  std::array<char, kInBytes> in_buf;
  std::array<char, kOutBytes> out_buf;
  std::array<char, kNameBytes> name;  // for messages; "standard input" for handle 0
};

// The state of the layer for one run, defined once; reset() closes every
// file, sets `state = {}` and opens the standard handles again.
struct PlatformState {
  // The handle table; index = handle number.
  std::array<Handle, kMaxHandles> handles{};
  // Told about failed writes while a run compiles.
  WriteErrorHandler write_error_handler = nullptr;
  // Set by the SIGINT, SIGTERM and SIGHUP handler.
  volatile std::sig_atomic_t interrupt_flag = 0;
};
extern PlatformState state;

// The buffers of each handle, index = handle number.
extern std::array<HandleBuffers, kMaxHandles> handle_buffers;
// The buffers of a handle of the table.
[[nodiscard]] inline HandleBuffers& buffers(const Handle& h) {
  return handle_buffers[static_cast<std::size_t>(&h - state.handles.data())];
}

// What lasts for the whole process, beyond reset(): the facts of start-up
// and the test redirections (a test sets them before calling the entry,
// which resets the layer first).
struct ProcessState {
  // The standard descriptors that were closed when the program started;
  // they hold /dev/null since, so that no file opened later takes their
  // numbers.
  std::array<bool, 3> closed_at_start{};
  std::string* stdout_sink = nullptr;
  std::string* stderr_sink = nullptr;
  const char* stdin_data = nullptr;
  std::size_t stdin_size = 0;
  std::size_t stdin_pos = 0;
  bool quiet_stderr = false;
  // Test replacement for the terminal; null when the terminal is used.
  const char* console_data = nullptr;
  std::size_t console_size = 0;
  std::size_t console_pos = 0;
};
extern ProcessState process;

}  // namespace mivo::platform
