// The output primitives, the listing copy and the write-error path.
#include "output/output.h"

#include <array>
#include <cstring>

namespace mivo::output {

Options options;

namespace {

// Characters below 32 or above 127 end a printed text.
bool printable(char c) {
  return static_cast<signed char>(c) >= ' ';
}

}  // namespace

void put_char(char c) {
  platform::write_char(options.output_file, c);
}

void put_block(const char* text, std::size_t size) {
  platform::write_text(options.output_file, text, size);
}

bool output_crlf() {
  return platform::crlf_on(options.output_file);
}

void put_raw_block(const char* text, std::size_t size) {
  platform::write_raw(options.output_file, text, size);
}

platform::OutputWindow output_window() {
  return platform::output_window(options.output_file);
}

std::size_t printable_length(const char* text) {
  const char* p = text;
  while (printable(*p)) ++p;
  return static_cast<std::size_t>(p - text);
}

void print_string(const char* text) {
  poll_keyboard();
  put_block(text, printable_length(text));
}

void print_line(const char* text) {
  print_string(text);
  put_char('\n');
}

// A name holds no newline, so it goes out as it is.
void print_name(const char* name) {
  print_string("_");
  put_raw_block(name, printable_length(name));
}

namespace {

// "00" to "99": the decimal digits of a number are written two at a time.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

}  // namespace

// The digits are written from the last one back, in pairs.
std::size_t format_decimal(std::int16_t value, char* out) {
  unsigned rest = static_cast<std::uint16_t>(value);
  std::size_t n = 0;
  if (value < 0) {
    out[n++] = '-';
    rest = static_cast<std::uint16_t>(-static_cast<int>(value));
  }
  n += rest >= 10000 ? 5 : rest >= 1000 ? 4 : rest >= 100 ? 3 : rest >= 10 ? 2 : 1;
  char* end = out + n;
  while (rest >= 100) {
    end -= 2;
    std::memcpy(end, kDigitPairs.data() + 2 * (rest % 100), 2);
    rest /= 100;
  }
  if (rest >= 10) {
    std::memcpy(end - 2, kDigitPairs.data() + 2 * rest, 2);
  } else {
    end[-1] = static_cast<char>('0' + rest);
  }
  return n;
}

void print_decimal(std::int16_t value) {
  char digits[kDecimalChars];
  put_raw_block(digits, format_decimal(value, digits));
}

void put_text(const char* text) {
  platform::write_string(options.output_file, text);
}

// Ctrl-S pauses the terminal itself, so there is nothing to do for it here.
void poll_keyboard() {
  if (!platform::interrupt_pending()) return;
  platform::clear_interrupt();
  platform::end_run(2);
}

void list_line(const char* text, int length) {
  const int listing = options.listing_file;
  if (listing == options.output_file) platform::write_char(listing, ';');
  platform::write_string(listing, text);
  if (text[length - 1] != '\n') platform::write_char(listing, '\n');
}

// A write cut short by Ctrl-C is the user's stop: status 2.
void report_write_error(int handle) {
  if (platform::interrupt_pending()) platform::end_run(2);
  if (handle != options.output_file) return;
  platform::write_string(platform::kStderr, "write error on ");
  platform::write_string(platform::kStderr,
                         handle == platform::kStdout || options.output_name == nullptr
                             ? "standard output"
                             : options.output_name);
  platform::write_string(platform::kStderr, "\n");
  platform::end_run(7);
}

// The last buffered bytes are written by the close, so only then is it
// known that all of the output arrived.
void close_output() {
  platform::close_file(options.output_file);
  if (platform::write_failed(options.output_file)) report_write_error(options.output_file);
}

void reset() {
  options = {};
}

}  // namespace mivo::output
