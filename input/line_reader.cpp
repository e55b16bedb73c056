// Reading physical lines from the include file or the source file, and the
// cursor operations on the current line.
#include "input/input.h"
#include "input/input_internal.h"
#include "output/output.h"
#include "platform/platform.h"

namespace mivo::input {

// cur_char and peek_char as signed source characters.
void refresh_chars() {
  state.line.cur_char = static_cast<std::int8_t>(state.line.current_line[state.line.cursor]);
  state.line.peek_char =
      state.line.cur_char == 0
          ? 0
          : static_cast<std::int8_t>(state.line.current_line[state.line.cursor + 1]);
}

namespace {

// Ends the file the line was read from: reading resumes in the include file
// that included it or in the source file, or the source file is marked
// closed (the next read opens the next input).
void end_current_file() {
  if (state.include_file != platform::kNoHandle) {
    platform::close_file(state.include_file);
    state.include_file = state.outer_count > 0 ? state.outer_includes[--state.outer_count]
                                               : platform::kNoHandle;
  } else {
    platform::close_file(state.source_file);
    state.source_file = platform::kNoHandle;
  }
}

}  // namespace

// Reads the next physical line (at most 126 characters, the newline kept)
// into current_line and puts the cursor at its start. The read that meets
// the end of a file delivers an empty line.
void read_line() {
  output::poll_keyboard();
  if (state.source_file == platform::kNoHandle) {
    if (state.next_input_hook != nullptr) {
      state.next_input_hook();
    } else {
      state.end_of_input = true;
    }
  }
  if (state.end_of_input) {
    discard_line();
    return;
  }
  const int handle =
      state.include_file != platform::kNoHandle ? state.include_file : state.source_file;
  const int length = platform::read_text_line(handle, state.line.current_line, kRawLineChars);
  state.line.current_line[length] = 0;
  if (length == 0) {
    end_current_file();
  } else if (output::options.listing_file != 0) {
    // Each listed line ends with a newline even when the piece read had
    // none (a long line's first pieces, a last line without one).
    output::list_line(state.line.current_line, length);
  }
  restart_line();
}

void set_next_input_hook(NextInputHook hook) {
  state.next_input_hook = hook;
}

// Moves the cursor n characters forward; it never passes the line's end.
void advance(int n) {
  for (; n > 0 && state.line.current_line[state.line.cursor] != 0; --n) ++state.line.cursor;
  refresh_chars();
}

// Puts the cursor back at the start of the current line.
void restart_line() {
  state.line.cursor = 0;
  refresh_chars();
}

// The character at the cursor, which is stepped over; 0 at the line's end.
std::int16_t take_char() {
  const std::int16_t c = state.line.cur_char;
  if (c != 0) advance(1);
  return c;
}

// Empties the current line, so the next skip_blanks fetches a new one.
void discard_line() {
  state.line.current_line[0] = 0;
  restart_line();
}

// The rest of the current line, from the cursor on.
const char* text_at_cursor() {
  return state.line.current_line + state.line.cursor;
}

// Puts the cursor at the position, kept within the line buffer.
void set_cursor(int position) {
  if (position < 0) position = 0;
  if (position > kLineBytes - 1) position = kLineBytes - 1;
  state.line.cursor = position;
  refresh_chars();
}

}  // namespace mivo::input
