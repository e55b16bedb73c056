// The scanner's questions about the text at the cursor. No token is built:
// every test works in place and a failing test consumes only white space.
#include <cstring>

#include "input/input.h"
#include "input/input_internal.h"
#include "platform/platform.h"

namespace mivo::input {

void skip_blank_run() {
  for (;;) {
    // As at_white_space and take_char character by character: the run of
    // white space stepped over at once.
    if (at_white_space()) {
      const char* text = state.line.current_line;
      int pos = state.line.cursor;
      if (text[pos] != 0) ++pos;
      while (is_white_byte(text[pos])) ++pos;
      state.line.cursor = pos;
      refresh_chars();
    }
    if (state.line.cur_char != 0) return;
    if (state.line.current_line == state.line.raw_line.data()) return;
    preprocess_line();
    if (state.end_of_input) return;
  }
}

// White space is 1-32 and every byte above 127 (negative as signed).
bool at_white_space() {
  return state.line.cur_char != 0 && state.line.cur_char <= 32;
}

void stack_limit_reached(std::uintptr_t here) {
  if (stack_base == 0) {
    stack_base = here;
    return;
  }
  platform::end_run(1);
}

// take_char after fetching lines while the current one is used up; 0 at
// the end of input.
std::int16_t fetch_char() {
  while (state.line.cur_char == 0) {
    if (state.end_of_input) return 0;
    preprocess_line();
  }
  return take_char();
}

// As take_char character by character: the first is cur_char, the rest are
// read from the line, and the cursor is set once at the end. The key is
// built as the characters are copied.
bool scan_name(char* buffer, NameKey& key) {
  skip_blanks();
  if (!is_name_start(state.line.cur_char)) {
    buffer[0] = 0;
    key = NameKey{};
    return false;
  }
  const char* text = state.line.current_line;
  int pos = state.line.cursor;
  const auto first = static_cast<std::uint8_t>(state.line.cur_char);
  std::uint64_t bits = first;
  auto hash = static_cast<std::uint16_t>(first);
  int length = 0;
  buffer[length++] = static_cast<char>(first);
  if (text[pos] != 0) ++pos;
  while (is_name_char(static_cast<std::int8_t>(text[pos]))) {
    if (length < kNameBytes - 1) {
      const auto c = static_cast<std::uint8_t>(text[pos]);
      buffer[length] = static_cast<char>(c);
      bits |= static_cast<std::uint64_t>(c) << (8 * length);
      hash = static_cast<std::uint16_t>(2 * hash + c);
      ++length;
    }
    ++pos;
  }
  buffer[length] = 0;
  key = NameKey{bits, hash};
  state.line.cursor = pos;
  refresh_chars();
  return true;
}

bool scan_name(char* buffer) {
  NameKey key;
  return scan_name(buffer, key);
}

bool name_followed_by(char c) {
  if (!is_name_start(state.line.cur_char)) return false;
  const char* text = state.line.current_line;
  int pos = state.line.cursor + 1;
  while (is_name_char(static_cast<std::int8_t>(text[pos]))) ++pos;
  return text[pos] == c;
}

// The literal's length when the text begins with it, else 0.
int prefix_length(const char* text, const char* literal) {
  int i = 0;
  for (; literal[i] != 0; ++i) {
    if (text[i] != literal[i]) return 0;
  }
  return i;
}

int word_match_length_rest(const char* a, const char* b, int maximum) {
  int i = 0;
  while (i < maximum && a[i] == b[i] && static_cast<std::int8_t>(a[i]) >= 32 &&
         static_cast<std::int8_t>(b[i]) >= 32) {
    ++i;
  }
  if (is_name_char(static_cast<std::int8_t>(a[i])) || is_name_char(static_cast<std::int8_t>(b[i])))
    return 0;
  return i;
}

// The k characters matched are none of them the line's end: the cursor
// moves past them at once, as advance would.
bool match_text_rest(const char* literal) {
  const int k = prefix_length(text_at_cursor(), literal);
  if (k == 0) return false;
  state.line.cursor += k;
  refresh_chars();
  return true;
}

bool match_word_rest(const char* keyword) {
  const int k =
      word_match_length(text_at_cursor(), keyword, static_cast<int>(std::strlen(keyword)));
  if (k == 0) return false;
  state.line.cursor += k;
  refresh_chars();
  return true;
}

bool match_operator_rest(const char* list) {
  const char* text = text_at_cursor();
  for (const char* p = list;; ++p) {
    // An operator whose first character differs is passed over without
    // being copied.
    if (*p != text[0]) {
      for (int i = 0; i < 3 && static_cast<std::int8_t>(*p) > 32; ++i) ++p;
    } else {
      char op[4] = {};
      for (int i = 0; i < 3 && static_cast<std::int8_t>(*p) > 32; ++i) op[i] = *p++;
      const int k = prefix_length(text, op);
      if (k != 0 && text[k] != '=' && text[k] != op[k - 1]) {
        state.operator_length = static_cast<std::int16_t>(k);
        return true;
      }
    }
    if (*p == 0) return false;
    ++state.operator_index;
  }
}

// True at ";" (not consumed) or at the end of input.
bool at_statement_end() {
  skip_blanks();
  return state.line.cur_char == ';' || state.line.cur_char == 0;
}

// Error recovery: drops the bad token (a whole name, or everything up to
// the next name character on the line) and the blanks after it.
void skip_junk() {
  if (is_name_char(fetch_char())) {
    while (is_name_char(state.line.cur_char)) take_char();
  } else {
    while (state.line.cur_char != 0 && !is_name_char(state.line.cur_char)) take_char();
  }
  skip_blanks();
}

// Little-endian read: the last byte sign-extended, the first (count 2)
// added unsigned.
std::int16_t read_le(const std::uint8_t* position, int count) {
  auto value = static_cast<std::uint16_t>(static_cast<std::int8_t>(position[count - 1]));
  if (count == 2) value = static_cast<std::uint16_t>((value << 8) + position[0]);
  return static_cast<std::int16_t>(value);
}

void write_le(std::int16_t value, std::uint8_t* position, int count) {
  const auto bits = static_cast<std::uint16_t>(value);
  position[0] = static_cast<std::uint8_t>(bits & 0xFF);
  if (count == 2) position[1] = static_cast<std::uint8_t>(bits >> 8);
}

}  // namespace mivo::input
