// The input files named on the command line and the assembly output.
#include <array>
#include <cstring>

#include "driver/driver.h"
#include "driver/driver_internal.h"
#include "input/input.h"
#include "output/output.h"
#include "platform/platform.h"

namespace mivo::driver {
namespace {

// Longest path the host accepts, plus room for ".C" and the terminator.
constexpr std::size_t kPathBytes = 4096 + 3;
constexpr std::size_t kBaseChars = 10;
constexpr std::size_t kOutputBytes = kBaseChars + sizeof(".ASM");

// The file name being opened; the driver's own buffer, since the line
// buffers may be in use when the next input is wanted.
std::array<char, kPathBytes> input_name;
std::array<char, kOutputBytes> output_name;

[[noreturn]] void open_error(const char* name) {
  platform::write_string(platform::kStderr, "open error on ");
  platform::write_string(platform::kStderr, name);
  platform::write_string(platform::kStderr, "\n");
  platform::end_run(7);
}

// The word as a file name: ".C" appended when it holds no '.'. A word too
// long for any path cannot be opened.
void build_input_name(const char* word) {
  const std::size_t length = std::strlen(word);
  const bool has_dot = std::strchr(word, '.') != nullptr;
  if (length + (has_dot ? 1 : 3) > kPathBytes) open_error(word);
  std::memcpy(input_name.data(), word, length);
  std::size_t end = length;
  if (!has_dot) {
    input_name[end++] = '.';
    input_name[end++] = 'C';
  }
  input_name[end] = '\0';
}

// The output name: at most 10 characters of the word before its first '.',
// then ".ASM".
void build_output_name(const char* word) {
  std::size_t base = 0;
  while (base < kBaseChars && word[base] != '\0' && word[base] != '.') ++base;
  std::memcpy(output_name.data(), word, base);
  std::memcpy(output_name.data() + base, ".ASM", sizeof(".ASM"));
}

// Opens the named input and, for the first one at the console, the ".ASM"
// file named after it. Neither file may be the other.
void open_named_input(const char* word) {
  build_input_name(word);
  input::state.source_file = open_or_fail(input_name.data(), platform::OpenMode::Read);
  if (platform::same_open_file(input::state.source_file, output::options.output_file))
    open_error(input_name.data());
  if (state.inputs_started == 0 && platform::stdout_is_console()) {
    build_output_name(word);
    if (platform::same_file(output_name.data(), input_name.data())) {
      open_error(output_name.data());
    }
    output::options.output_file = open_or_fail(output_name.data(), platform::OpenMode::Write);
    output::options.output_name = output_name.data();
  }
  platform::set_crlf(output::options.output_file, true);
  state.inputs_started = 1;
}

}  // namespace

int open_or_fail(const char* name, platform::OpenMode mode) {
  const int handle = platform::open_file(name, mode);
  if (handle == platform::kNoHandle) open_error(name);
  return handle;
}

// Makes the next file named on the command line the current input; standard
// input when no file is named at all; end_of_input after the last one.
void open_next_input() {
  input::state.source_file = platform::kNoHandle;
  for (;;) {
    ++state.next_arg;
    if (state.next_arg >= state.word_count) break;
    const char* word = state.words[state.next_arg];
    if (word[0] == '-' || word[0] == '/') continue;
    open_named_input(word);
    input::discard_line();
    return;
  }
  if (state.inputs_started == 0) {
    // Standard input that is the output file would read the output back.
    if (platform::same_open_file(platform::kStdin, output::options.output_file)) {
      open_error("standard input");
    }
    input::state.source_file = platform::kStdin;
    platform::set_crlf(output::options.output_file, true);
  } else {
    input::state.end_of_input = true;
  }
  ++state.inputs_started;
  input::discard_line();
}

}  // namespace mivo::driver
