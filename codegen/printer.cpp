// The template printer and the output primitives. Every character of the
// assembly output goes through put_char to driver::output_file; the platform
// layer buffers it and writes newlines as CR LF on that handle.
#include "codegen/codegen.h"
#include "driver/driver.h"
#include "expr/expr.h"
#include "platform/platform.h"

namespace mivo::codegen {

namespace {

// Characters below 32 or above 127 end a printed text.
bool printable(char c) {
  return static_cast<signed char>(c) >= ' ';
}

// The three-letter escape <m>, <n> or <l>.
void print_escape(char letter, std::int16_t operand) {
  switch (letter) {
    case 'm':
      print_name(symbols::name(operand));
      break;
    case 'n':
      print_decimal(operand);
      break;
    case 'l':
      print_decimal(expr::literal_label);
      break;
    default:
      break;
  }
}

// Past the next '#' after text, or at the end of the template.
const char* skip_repetition(const char* text) {
  while (*text != 0 && *text != '#') ++text;
  return *text == '#' ? text + 1 : text;
}

}  // namespace

// Expands a PCode's template: <m>/<n>/<l> substitution, ?nonzero?zero?
// choice and #text# repetition by the operand. ? and # act even inside
// suppressed text; escapes there print nothing.
void print_template(PCode pcode, std::int16_t operand) {
  int marks = 0;
  bool suppress = false;
  const char* repeat_start = nullptr;
  int repeat_count = 0;
  const char* c = pcode_template(pcode);
  while (*c != 0) {
    if (*c == '<' && c[1] != 0 && c[2] != 0) {
      if (!suppress) print_escape(c[1], operand);
      c += 3;
    } else if (*c == '?') {
      ++marks;
      if (marks == 1) {
        if (operand == 0) suppress = true;
      } else if (marks == 2) {
        suppress = !suppress;
      } else {
        marks = 0;
        suppress = false;
      }
      ++c;
    } else if (*c == '#' && repeat_start == nullptr) {
      repeat_count = operand;
      if (repeat_count < 1) {
        c = skip_repetition(c + 1);
      } else {
        repeat_start = ++c;
      }
    } else if (*c == '#') {
      --repeat_count;
      if (repeat_count > 0) {
        c = repeat_start;
      } else {
        repeat_start = nullptr;
        ++c;
      }
    } else {
      if (!suppress) put_char(*c);
      ++c;
    }
  }
}

// One character of the assembly output; the platform layer buffers it.
void put_char(char c) {
  platform::write_char(driver::output_file, c);
}

// Polls the keyboard, then writes the text up to its first character below
// 32 or above 127.
void print_string(const char* text) {
  poll_keyboard();
  for (const char* p = text; printable(*p); ++p) put_char(*p);
}

// print_string and a newline.
void print_line(const char* text) {
  print_string(text);
  put_char('\n');
}

// A C name as written in the output: "_" and the name.
void print_name(const char* name) {
  print_string("_");
  for (const char* p = name; printable(*p); ++p) put_char(*p);
}

// Signed decimal without leading zeros; -32768 prints as such.
void print_decimal(std::int16_t value) {
  std::uint16_t rest = static_cast<std::uint16_t>(value);
  if (value < 0) {
    put_char('-');
    rest = static_cast<std::uint16_t>(-static_cast<int>(value));
  }
  bool written = false;
  for (std::uint16_t divisor = 10000; divisor != 0;
       divisor = static_cast<std::uint16_t>(divisor / 10)) {
    const int digit = rest / divisor;
    rest = static_cast<std::uint16_t>(rest % divisor);
    if (digit != 0 || divisor == 1 || written) {
      put_char(static_cast<char>('0' + digit));
      written = true;
    }
  }
}

// Ctrl-C at the terminal (a pending SIGINT) stops the run with status 2.
// Ctrl-S pauses the terminal itself, so there is nothing to do for it here.
void poll_keyboard() {
  if (!platform::interrupt_pending()) return;
  platform::clear_interrupt();
  platform::end_run(2);
}

}  // namespace mivo::codegen
