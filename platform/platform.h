// The operating-system layer: the small set of services the compiler needs
// from its host, shaped the way the rest of the program expects them.
//
// Files are reached through small integer handles, as on the compiler's home
// system: 0 is standard input, 1 standard output, 2 standard error, and files
// opened later take the lowest free number from 3 up. Writes to a handle that
// is not open are ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mivo::platform {

inline constexpr int kStdin = 0;
inline constexpr int kStdout = 1;
inline constexpr int kStderr = 2;
// Room for the standard handles, the source and output files and a full
// nest of include files (101 open at once) with a few to spare.
inline constexpr int kMaxHandles = 112;
inline constexpr int kNoHandle = -1;

enum class OpenMode : std::uint8_t { Read, Write };

// Opens a file; Read for reading as text, Write creates or truncates it.
// Returns the handle, or kNoHandle when the file cannot be opened. An open
// that waits (a FIFO without its other side) ends the run with status 2 on
// Ctrl-C.
[[nodiscard]] int open_file(const char* name, OpenMode mode);
void close_file(int handle);
// Flushes and closes every handle, the standard ones included.
void close_all();
[[nodiscard]] bool is_open(int handle);
// True when the two names denote the same existing file.
[[nodiscard]] bool same_file(const char* a, const char* b);
// True when both handles are open on the same regular file (so that reading
// one would read what is written to the other).
[[nodiscard]] bool same_open_file(int a, int b);

// Reads one line of text: at most max_chars characters, stopping after a
// newline (which is kept). A CR LF pair arrives as one newline, a Ctrl-Z
// byte ends the file and a NUL byte arrives as a blank. Returns the number
// of characters stored (no terminator is written), 0 at the end of the file.
// A SIGINT during a blocking read ends the run with status 2. A read error,
// and a run of 65536 NUL bytes (no text has one), end the run with
// "read error on NAME", status 7.
[[nodiscard]] int read_text_line(int handle, char* buffer, int max_chars);

// Buffered writes. On a handle marked with set_crlf every newline goes out
// as CR LF.
void write_char(int handle, char c);
void write_string(int handle, const char* text);
// The size bytes at text, as write_char would write them one by one.
void write_text(int handle, const char* text, std::size_t size);
void set_crlf(int handle, bool on);
[[nodiscard]] bool crlf_on(int handle);
// The size bytes at text exactly as they are, a newline included.
void write_raw(int handle, const char* text, std::size_t size);
// The output buffer of a handle open for writing, for a writer that stores
// short texts itself: bytes go at data[*held], which it advances, while they
// fit below capacity; a text that does not fit goes through write_raw or
// write_text, which send the buffer on as usual. data is null when the
// handle is not open for writing. Valid while the handle stays open.
struct OutputWindow {
  char* data = nullptr;
  int* held = nullptr;
  int capacity = 0;
};
[[nodiscard]] OutputWindow output_window(int handle);
void flush(int handle);
// True once a write on the handle has failed (the handle stays usable; the
// failed bytes are lost). Cleared when the handle is opened again.
[[nodiscard]] bool write_failed(int handle);
// Called with the handle when a write through write_char, write_string,
// write_text or flush has failed; the handler may end the run. close_file and close_all
// never call it: whoever closes a handle asks write_failed afterwards.
// None is set at start-up and after reset().
using WriteErrorHandler = void (*)(int handle);
void set_write_error_handler(WriteErrorHandler handler);
// A reader that has gone away (a closed pipe) and a file-size limit make
// writes fail with an error instead of ending the process with a signal.
void ignore_write_signals();

// True when standard output is an interactive terminal.
[[nodiscard]] bool stdout_is_console();

// Called once when the program starts: a standard descriptor that is closed
// is opened on /dev/null, so that no file opened later takes its number.
// Such a standard output fails every write, such a standard input every
// read; what goes to such a standard error is lost.
void guard_standard_descriptors();

// Keyboard: Ctrl-C at the terminal arrives as SIGINT and is remembered until
// the next poll; SIGTERM and SIGHUP are taken the same way. Ctrl-S is the
// terminal's own output pause.
void install_interrupt_handler();
[[nodiscard]] bool interrupt_pending();
void clear_interrupt();

// Waits until the user has typed a line on the controlling terminal. Never
// reads standard input; returns at once when there is no terminal.
void pause_for_enter();

// How a run ends. end_run throws RunEnd; the entry catches it, writes
// "Exit Code: N" for a non-zero status, closes every file and returns.
struct RunEnd {
  int status;
};
[[noreturn]] void end_run(int status);

// Test and fuzzing support: while a sink is set, everything written to
// standard output is appended to it instead. Standard error is discarded
// when quiet_stderr is on.
void set_stdout_sink(std::string* sink);
// The same for standard error (set_quiet_stderr wins over a sink).
void set_stderr_sink(std::string* sink);
// While a source is set, standard input reads these bytes instead.
void set_stdin_source(const char* data, std::size_t size);
void set_quiet_stderr(bool quiet);
// While a console source is set, pause_for_enter reads these bytes instead of
// the terminal, and returns at once when they run out.
void set_console_source(const char* data, std::size_t size);

// Returns the layer to its start-up state: every file closed, the standard
// handles open again without CR LF, no interrupt pending. The test
// redirections above stay as they were set.
void reset();

}  // namespace mivo::platform
