// Handles, buffered text input and output, and the test redirections.
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/platform_internal.h"

namespace mivo::platform {

PlatformState state;
std::array<HandleBuffers, kMaxHandles> handle_buffers;
ProcessState process;

namespace {

constexpr char kCtrlZ = 0x1A;
// The bytes that end a run of ordinary characters in read_text_line.
constexpr std::array<bool, 256> kRunStop = [] {
  std::array<bool, 256> stop{};
  for (const char c : {'\n', '\r', kCtrlZ, '\0'}) stop[static_cast<unsigned char>(c)] = true;
  return stop;
}();
// A run of this many NUL bytes is no text: an endless source of them (such
// as /dev/zero) would otherwise be read for ever as blank lines.
constexpr int kNulRunLimit = 64 * 1024;

[[nodiscard]] bool valid(int handle) {
  return handle >= 0 && handle < kMaxHandles;
}

[[nodiscard]] Handle* writable(int handle) {
  if (!valid(handle)) return nullptr;
  Handle& h = state.handles[handle];
  return h.open && h.writing ? &h : nullptr;
}

[[nodiscard]] Handle* readable(int handle) {
  if (!valid(handle)) return nullptr;
  Handle& h = state.handles[handle];
  return h.open && !h.writing ? &h : nullptr;
}

void init_handle(Handle& h, int fd, bool writing, bool owns_fd, const char* name) {
  std::strncpy(buffers(h).name.data(), name, buffers(h).name.size() - 1);
  buffers(h).name.back() = '\0';
  h.open = true;
  h.writing = writing;
  h.crlf = false;
  h.failed = false;
  h.ended = false;
  h.owns_fd = owns_fd;
  h.lost = false;
  h.fd = fd;
  h.nul_run = 0;
  h.in_pos = 0;
  h.in_len = 0;
  h.out_len = 0;
}

// Writes all of the bytes to the descriptor, retrying short writes and
// interrupted calls. Returns false on a real error, and when Ctrl-C
// interrupts a write that waits for a reader (a full pipe): the run is to
// stop, not to wait for the reader.
[[nodiscard]] bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR && !interrupt_pending()) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Sends the waiting bytes of a write handle to its destination.
void flush_handle(int handle, Handle& h) {
  if (h.out_len == 0) return;
  const auto size = static_cast<std::size_t>(h.out_len);
  h.out_len = 0;
  if (handle == kStdout && process.stdout_sink != nullptr) {
    process.stdout_sink->append(buffers(h).out_buf.data(), size);
  } else if (handle == kStderr && process.quiet_stderr) {
    // discarded
  } else if (handle == kStderr && process.stderr_sink != nullptr) {
    process.stderr_sink->append(buffers(h).out_buf.data(), size);
  } else if (h.lost || (!h.failed && !write_all(h.fd, buffers(h).out_buf.data(), size))) {
    h.failed = true;
  }
}

// Flushes for a writer that is still at work, and tells the handler when
// the handle has failed.
void flush_and_check(int handle, Handle& h) {
  flush_handle(handle, h);
  if (h.failed && state.write_error_handler != nullptr) state.write_error_handler(handle);
}

void put_byte(int handle, Handle& h, char c) {
  if (h.out_len == kOutBytes) flush_and_check(handle, h);
  buffers(h).out_buf[h.out_len++] = c;
}

// One character of text: a newline goes out as CR LF on a CR LF handle.
void put_text_char(int handle, Handle& h, char c) {
  if (c == '\n' && h.crlf) put_byte(handle, h, '\r');
  put_byte(handle, h, c);
}

// size bytes as put_byte would store them one by one: the buffer is sent
// only when it is full and another byte is to be stored.
void put_bytes(int handle, Handle& h, const char* data, std::size_t size) {
  if (size <= static_cast<std::size_t>(kOutBytes - h.out_len)) {
    // The common case, a short text with room left: no flush.
    char* out = buffers(h).out_buf.data() + h.out_len;
    for (std::size_t i = 0; i < size; ++i) out[i] = data[i];
    h.out_len += static_cast<int>(size);
    return;
  }
  while (size > 0) {
    if (h.out_len == kOutBytes) flush_and_check(handle, h);
    std::size_t room = static_cast<std::size_t>(kOutBytes - h.out_len);
    std::size_t n = size < room ? size : room;
    std::memcpy(buffers(h).out_buf.data() + h.out_len, data, n);
    h.out_len += static_cast<int>(n);
    data += n;
    size -= n;
  }
}

// Sends what a standard handle holds before its destination changes or a
// wait begins; a failure is only recorded, never reported from here.
void flush_if_writable(int handle) {
  if (Handle* h = writable(handle)) flush_handle(handle, *h);
}

// A read that fails (a device error, not the end of the file) must not pass
// for the end of the input: the program would be compiled cut short and the
// run would end as a success.
[[noreturn]] void read_failed(const Handle& h) {
  write_string(kStderr, "read error on ");
  write_string(kStderr, buffers(h).name.data());
  write_string(kStderr, "\n");
  end_run(7);
}

// Refills the input buffer of a read handle. Returns false at the end of the
// file (or on a read error, which ends the file as well). An interrupted
// blocking read ends the run when Ctrl-C is pending.
[[nodiscard]] bool refill(int handle, Handle& h) {
  h.in_pos = 0;
  h.in_len = 0;
  if (handle == kStdin && process.stdin_data != nullptr) {
    std::size_t n = process.stdin_size - process.stdin_pos;
    if (n > static_cast<std::size_t>(kInBytes)) n = kInBytes;
    std::memcpy(buffers(h).in_buf.data(), process.stdin_data + process.stdin_pos, n);
    process.stdin_pos += n;
    h.in_len = static_cast<int>(n);
    return n > 0;
  }
  // Whatever was said on the console so far is shown before waiting.
  flush_if_writable(kStderr);
  if (h.lost) read_failed(h);
  for (;;) {
    if (interrupt_pending()) end_run(2);
    ssize_t n = ::read(h.fd, buffers(h).in_buf.data(), kInBytes);
    if (n > 0) {
      h.in_len = static_cast<int>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) read_failed(h);
    return false;
  }
}

// The next byte of the file without taking it; false at its end.
[[nodiscard]] bool peek_byte(int handle, Handle& h, char& c) {
  if (h.ended) return false;
  if (h.in_pos == h.in_len && !refill(handle, h)) {
    h.ended = true;
    return false;
  }
  c = buffers(h).in_buf[h.in_pos];
  if (c == kCtrlZ) {
    h.ended = true;
    return false;
  }
  return true;
}

// The next character in text mode: CR LF becomes one newline, a lone CR
// stays, Ctrl-Z ends the file, a NUL byte reads as a blank. A long run of
// NUL bytes is a read error.
[[nodiscard]] bool next_text_char(int handle, Handle& h, char& c) {
  if (!peek_byte(handle, h, c)) return false;
  ++h.in_pos;
  if (c == '\0') {
    if (++h.nul_run == kNulRunLimit) read_failed(h);
    c = ' ';
    return true;
  }
  h.nul_run = 0;
  if (c != '\r') return true;
  char next = 0;
  if (peek_byte(handle, h, next) && next == '\n') {
    ++h.in_pos;
    c = '\n';
  }
  return true;
}

// True when the two descriptions are of one file.
[[nodiscard]] bool same_inode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void open_standard_handles() {
  init_handle(state.handles[kStdin], STDIN_FILENO, false, false, "standard input");
  init_handle(state.handles[kStdout], STDOUT_FILENO, true, false, "standard output");
  init_handle(state.handles[kStderr], STDERR_FILENO, true, false, "standard error");
  for (int handle = kStdin; handle <= kStderr; ++handle) {
    state.handles[handle].lost = process.closed_at_start[handle];
  }
}

// The standard handles open before the first reset.
[[nodiscard]] bool start_up() {
  open_standard_handles();
  return true;
}
[[maybe_unused]] const bool started = start_up();

}  // namespace

void guard_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is fd itself, the ones below being open.
    const int null = ::open("/dev/null", O_RDWR);
    if (null != fd) {
      if (null >= 0) ::close(null);
      continue;
    }
    process.closed_at_start[fd] = true;
    state.handles[fd].lost = true;
  }
}

int open_file(const char* name, OpenMode mode) {
  int handle = 3;
  while (handle < kMaxHandles && state.handles[handle].open) ++handle;
  if (handle == kMaxHandles || name == nullptr || name[0] == '\0') return kNoHandle;
  const bool writing = mode == OpenMode::Write;
  const int flags = writing ? (O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC) : (O_RDONLY | O_CLOEXEC);
  // Opening a FIFO waits for the other side; Ctrl-C ends that wait, and the
  // run with it.
  flush_if_writable(kStderr);
  int fd = -1;
  while ((fd = ::open(name, flags, 0666)) < 0 && errno == EINTR) {
    if (interrupt_pending()) end_run(2);
  }
  if (fd < 0) return kNoHandle;
  // A directory opens on Linux but holds no text.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return kNoHandle;
  }
  init_handle(state.handles[handle], fd, writing, true, name);
  return handle;
}

void close_file(int handle) {
  if (!valid(handle) || !state.handles[handle].open) return;
  Handle& h = state.handles[handle];
  if (h.writing) flush_handle(handle, h);
  if (h.owns_fd) {
    if (::close(h.fd) != 0 && h.writing) h.failed = true;
  }
  h.open = false;
}

void close_all() {
  for (int handle = kMaxHandles - 1; handle >= 0; --handle) close_file(handle);
}

bool is_open(int handle) {
  return valid(handle) && state.handles[handle].open;
}

bool same_file(const char* a, const char* b) {
  struct stat sa {};
  struct stat sb {};
  return ::stat(a, &sa) == 0 && ::stat(b, &sb) == 0 && same_inode(sa, sb);
}

bool same_open_file(int a, int b) {
  if (a == b || !is_open(a) || !is_open(b)) return false;
  struct stat sa {};
  struct stat sb {};
  if (::fstat(state.handles[a].fd, &sa) != 0 || ::fstat(state.handles[b].fd, &sb) != 0)
    return false;
  return S_ISREG(sa.st_mode) && same_inode(sa, sb);
}

int read_text_line(int handle, char* buffer, int max_chars) {
  Handle* h = readable(handle);
  if (h == nullptr) return 0;
  int count = 0;
  while (count < max_chars) {
    // The run of ordinary characters held in the buffer is copied at once;
    // a newline, a CR, a Ctrl-Z, a NUL, the end of the buffer and the end
    // of the file are left to next_text_char, character by character.
    if (!h->ended && h->in_pos < h->in_len) {
      const char* from = buffers(*h).in_buf.data() + h->in_pos;
      int n = h->in_len - h->in_pos;
      if (n > max_chars - count) n = max_chars - count;
      int i = 0;
      while (i < n && !kRunStop[static_cast<unsigned char>(from[i])]) {
        buffer[count + i] = from[i];
        ++i;
      }
      if (i > 0) h->nul_run = 0;
      h->in_pos += i;
      count += i;
      if (count == max_chars) break;
    }
    char c = 0;
    if (!next_text_char(handle, *h, c)) break;
    buffer[count++] = c;
    if (c == '\n') break;
  }
  return count;
}

void write_char(int handle, char c) {
  Handle* h = writable(handle);
  if (h == nullptr) return;
  put_text_char(handle, *h, c);
}

void write_string(int handle, const char* text) {
  write_text(handle, text, std::strlen(text));
}

void write_text(int handle, const char* text, std::size_t size) {
  Handle* h = writable(handle);
  if (h == nullptr) return;
  if (!h->crlf) {
    put_bytes(handle, *h, text, size);
    return;
  }
  char* out = buffers(*h).out_buf.data();
  int length = h->out_len;
  if (size <= static_cast<std::size_t>(kOutBytes - length) / 2) {
    // Room for the text even if every character were a newline: no flush
    // can fall inside it.
    for (std::size_t i = 0; i < size; ++i) {
      const char c = text[i];
      if (c == '\n') out[length++] = '\r';
      out[length++] = c;
    }
    h->out_len = length;
    return;
  }
  // Near the end of the buffer: one pass, with the buffer's length in a
  // local that is handed back before every flush.
  for (std::size_t i = 0; i < size; ++i) {
    const char c = text[i];
    if (c == '\n') {
      if (length == kOutBytes) {
        h->out_len = length;
        flush_and_check(handle, *h);
        length = h->out_len;
      }
      out[length++] = '\r';
    }
    if (length == kOutBytes) {
      h->out_len = length;
      flush_and_check(handle, *h);
      length = h->out_len;
    }
    out[length++] = c;
  }
  h->out_len = length;
}

void set_crlf(int handle, bool on) {
  if (Handle* h = writable(handle)) h->crlf = on;
}

bool crlf_on(int handle) {
  const Handle* h = writable(handle);
  return h != nullptr && h->crlf;
}

void write_raw(int handle, const char* text, std::size_t size) {
  if (Handle* h = writable(handle)) put_bytes(handle, *h, text, size);
}

OutputWindow output_window(int handle) {
  Handle* h = writable(handle);
  if (h == nullptr) return {};
  return {buffers(*h).out_buf.data(), &h->out_len, kOutBytes};
}

void flush(int handle) {
  if (Handle* h = writable(handle)) flush_and_check(handle, *h);
}

bool write_failed(int handle) {
  return valid(handle) && state.handles[handle].failed;
}

void set_write_error_handler(WriteErrorHandler handler) {
  state.write_error_handler = handler;
}

void ignore_write_signals() {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

bool stdout_is_console() {
  return process.stdout_sink == nullptr && ::isatty(STDOUT_FILENO) == 1;
}

void end_run(int status) {
  throw RunEnd{status};
}

void set_stdout_sink(std::string* sink) {
  flush_if_writable(kStdout);
  process.stdout_sink = sink;
}

void set_stderr_sink(std::string* sink) {
  flush_if_writable(kStderr);
  process.stderr_sink = sink;
}

void set_stdin_source(const char* data, std::size_t size) {
  process.stdin_data = data;
  process.stdin_size = data == nullptr ? 0 : size;
  process.stdin_pos = 0;
  if (Handle* h = readable(kStdin)) {
    h->in_pos = 0;
    h->in_len = 0;
    h->ended = false;
  }
}

void set_quiet_stderr(bool quiet) {
  flush_if_writable(kStderr);
  process.quiet_stderr = quiet;
}

void reset() {
  close_all();
  state = {};
  open_standard_handles();
}

}  // namespace mivo::platform
