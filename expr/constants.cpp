// Numbers, character constants and the escapes shared with strings.
#include <array>

#include "expr/expr.h"
#include "expr/expr_internal.h"
#include "input/input.h"

namespace mivo::expr {

using codegen::emit;
using codegen::PCode;

namespace {

[[nodiscard]] std::int16_t cur() {
  return input::state.line.cur_char;
}

[[nodiscard]] bool is_digit(std::int16_t c) {
  return c >= '0' && c <= '9';
}

// The value of a hexadecimal digit, -1 for any other character.
[[nodiscard]] int hex_value(std::int16_t c) {
  if (is_digit(c)) {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// k * base + digit on 16 bits.
[[nodiscard]] std::uint16_t add_digit(std::uint16_t k, unsigned base, int digit) {
  return static_cast<std::uint16_t>(k * base + static_cast<unsigned>(digit));
}

// The digits after leading zeros: hexadecimal after x or X, else octal.
[[nodiscard]] std::uint16_t scan_zero_prefixed() {
  std::uint16_t k = 0;
  while (cur() == '0') {
    (void)input::take_char();
  }
  if (cur() == 'x' || cur() == 'X') {
    (void)input::take_char();
    while (hex_value(cur()) >= 0) {
      k = add_digit(k, 16, hex_value(input::take_char()));
    }
    return k;
  }
  while (cur() >= '0' && cur() <= '7') {
    k = add_digit(k, 8, input::take_char() - '0');
  }
  return k;
}

// The escapes named by a letter, with their character codes.
struct LetterEscape {
  char letter;
  std::int16_t value;
};
constexpr std::array<LetterEscape, 4> LetterEscapeTable{{
    {'n', 10},
    {'t', 9},
    {'b', 8},
    {'f', 12},
}};

// The value of an escape sequence; the backslash has been taken.
[[nodiscard]] std::int16_t escape_value() {
  for (const LetterEscape& row : LetterEscapeTable) {
    if (cur() == row.letter) {
      (void)input::take_char();
      return row.value;
    }
  }
  if (cur() < '0' || cur() > '7') {
    return input::take_char();
  }
  std::int16_t k = 0;
  for (int digits = 0; digits < 3 && cur() >= '0' && cur() <= '7'; ++digits) {
    k = symbols::add16(symbols::mul16(k, 8), input::take_char() - '0');
  }
  return k;
}

}  // namespace

// A number, a character constant or a string at the cursor.
bool parse_constant(ValueDescriptor& d) {
  d.constant_type = parse_number(d.constant_value);
  if (!d.is_constant()) {
    d.constant_type = parse_char_constant(d.constant_value);
  }
  if (d.is_constant()) {
    load_constant(d);
    return true;
  }
  std::int16_t offset = 0;
  if (parse_string(offset)) {
    load_literal_address(offset);
    return true;
  }
  return false;
}

// A decimal, octal (leading 0) or hexadecimal (0x) number after any signs,
// each "-" negating once. Wraps at 16 bits; TyUInt when the top bit of a
// number without a sign is set. TyNone when no digit follows.
DataType parse_number(std::int16_t& value) {
  bool negative = false;
  for (;;) {
    if (input::match_text("+")) {
      continue;
    }
    if (input::match_text("-")) {
      negative = !negative;
      continue;
    }
    break;
  }
  if (!is_digit(cur())) {
    return DataType::TyNone;
  }
  std::uint16_t k = 0;
  if (cur() == '0') {
    k = scan_zero_prefixed();
  } else {
    while (is_digit(cur())) {
      k = add_digit(k, 10, input::take_char() - '0');
    }
  }
  if (negative) {
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(0u - k));
    return DataType::TyInt;
  }
  value = static_cast<std::int16_t>(k);
  return k >= 0x8000u ? DataType::TyUInt : DataType::TyInt;
}

// 'c...': the last two characters, the earlier one in the high byte.
DataType parse_char_constant(std::int16_t& value) {
  if (!input::match_text("'")) {
    return DataType::TyNone;
  }
  std::uint16_t k = 0;
  while (cur() != '\'' && cur() != 0) {
    k = static_cast<std::uint16_t>((k << 8) + (static_cast<std::uint16_t>(literal_char()) & 0xFFu));
  }
  if (cur() == '\'') {
    (void)input::take_char();
  }
  value = static_cast<std::int16_t>(k);
  return DataType::TyInt;
}

// One source character or escape sequence (\n \t \b \f, up to three octal
// digits, or any other character standing for itself), consumed.
std::int16_t literal_char() {
  if (cur() != '\\' || input::state.line.peek_char == 0) {
    return input::take_char();
  }
  (void)input::take_char();
  return escape_value();
}

}  // namespace mivo::expr
