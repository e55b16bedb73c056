// Copying an #asm ... #endasm block to the output unchanged.
#include <cstring>

#include "input/input.h"
#include "input/input_internal.h"
#include "output/output.h"

namespace mivo::input {

// Copies the lines after "#asm" (the rest of its own line is dropped) up to
// a line whose first non-blank characters are "#endasm", or to the end of
// all input. Blank lines are not copied: with the preprocessor off,
// skip_blanks replaces them by the lines that follow.
//
// A file's last line without a newline is copied with one added, so that
// the next output line does not join it; the pieces of an overlong line
// (126 characters without a newline) are copied as they are and join up.
void copy_asm_block() {
  state.preprocess_on = false;
  for (;;) {
    read_line();
    if (match_text("#endasm")) break;
    if (state.end_of_input) break;
    output::put_text(state.line.current_line);
    const auto length = static_cast<int>(std::strlen(state.line.current_line));
    if (length > 0 && length < kRawLineChars && state.line.current_line[length - 1] != '\n') {
      output::put_char('\n');
    }
  }
  discard_line();
  state.preprocess_on = true;
}

}  // namespace mivo::input
