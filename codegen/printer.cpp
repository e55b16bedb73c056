// The template printer: one loop expands every PCode's template through the
// output primitives.
#include "codegen/codegen.h"
#include "output/output.h"

namespace mivo::codegen {


namespace {

// The three-letter escape <m>, <n> or <l>.
void print_escape(char letter, std::int16_t operand) {
  switch (letter) {
    case 'm':
      output::print_name(symbols::name(operand));
      break;
    case 'n':
      output::print_decimal(operand);
      break;
    case 'l':
      output::print_decimal(literal_label);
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
      if (!suppress) output::put_char(*c);
      ++c;
    }
  }
}

}  // namespace mivo::codegen
