// The run's shared switches and handles, and the output primitives through
// which every character of the assembly output is written. This layer stands
// right above platform/: every subsystem may use it, it uses none of them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace mivo::output {

// The option switches and the handles of the run, set by the driver from the
// command line; the defaults are the state with no option given.
struct Options {
  int listing_file = 0;                 // handle receiving the listing, 0 for none
  int output_file = platform::kStdout;  // handle of the assembly output
  bool optimize_enabled = true;         // off with "-no"
  bool alarm_option = false;            // "-a": bell after each diagnostic
  bool monitor_option = false;          // "-m": echo function headers
  bool pause_option = false;            // "-p": wait after each diagnostic
  const char* output_name = nullptr;    // the output file's name, null for standard output
};
extern Options options;

// One character of the assembly output; the platform layer buffers it and
// writes a newline as CR LF.
void put_char(char c);
// The size characters at text, as put_char would write them one by one.
void put_block(const char* text, std::size_t size);
// Whether a newline of the output goes out as CR LF.
[[nodiscard]] bool output_crlf();
// The output handle's buffer, for the template printer (see platform.h).
[[nodiscard]] platform::OutputWindow output_window();
// The length of the text up to its first character below 32 or above 127.
[[nodiscard]] std::size_t printable_length(const char* text);
// Room for a 16-bit value in decimal: a sign and five digits.
inline constexpr std::size_t kDecimalChars = 6;
// Writes the value as print_decimal does into out; returns the length.
std::size_t format_decimal(std::int16_t value, char* out);
// The size bytes at text exactly as they are: a text without newlines, or
// one whose newlines are already written as the output wants them.
void put_raw_block(const char* text, std::size_t size);
// Polls the keyboard, then writes the text up to its first character below 32
// or above 127.
void print_string(const char* text);
// print_string and a newline.
void print_line(const char* text);
// A C name as written in the output: "_" (which polls) and the name.
void print_name(const char* name);
// Signed decimal without leading zeros; -32768 prints as such.
void print_decimal(std::int16_t value);
// Every character of the text up to its zero byte, unchanged and without a
// poll: the copy of an #asm block.
void put_text(const char* text);
// Ctrl-C at the terminal (a pending SIGINT) stops the run with status 2.
void poll_keyboard();

// Copies a source line just read (length characters) to the listing. A
// listing sent to the output handle is marked with ';' so that it stays a
// comment there; each listed line ends with a newline, so nothing written
// after it lands inside it.
void list_line(const char* text, int length);

// A failed write on the assembly output (a listing sent there included)
// ends the run with "write error on " and the output's name, status 7;
// failures on other handles are left alone. Any failed write while Ctrl-C
// is pending ends the run with status 2. Installed as the platform's
// write-error handler.
void report_write_error(int handle);
// Closes the output at the end of the run, then ends it as above when any
// of the output was lost.
void close_output();

// The start-up state: every option at its default.
void reset();

}  // namespace mivo::output
