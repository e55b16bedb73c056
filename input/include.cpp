// The #include line: one include slot, no nesting; a new #include replaces
// the file being included.
#include "input/input.h"
#include "input/input_internal.h"
#include "output/output.h"
#include "platform/platform.h"

namespace mivo::input {

namespace {

// Copies the file name at the cursor (after an optional opening '"' or '<',
// up to a zero byte, '"', '>' or newline) into name. False when the name
// does not fit, so that it is never opened truncated.
[[nodiscard]] bool copy_include_name(char (&name)[kIncludeNameBytes]) {
  if (state.line.cur_char == '"' || state.line.cur_char == '<') advance(1);
  int length = 0;
  bool fits = true;
  for (std::int16_t c = state.line.cur_char; c != 0 && c != '"' && c != '>' && c != '\n';
       c = state.line.cur_char) {
    if (length < kIncludeNameBytes - 1) {
      name[length++] = static_cast<char>(c);
    } else {
      fits = false;
    }
    advance(1);
  }
  name[length] = 0;
  return fits;
}

}  // namespace

// Handles the rest of an #include line (the cursor stands after the
// directive): opens the named file into the include slot, closing the one
// it replaces, and discards the line.
void open_include() {
  skip_blanks();
  char name[kIncludeNameBytes];
  const bool fits = copy_include_name(name);
  if (state.include_file != platform::kNoHandle) {
    platform::close_file(state.include_file);
    state.include_file = platform::kNoHandle;
    ++state.include_chain;
  } else {
    state.include_chain = 0;
  }
  // A chain of includes that never returns to the source file (a file that
  // includes itself) is cut off instead of running forever.
  if (state.include_chain > kIncludeChainLimit) {
    state.include_chain = 0;
    report_error("include nesting too deep");
    discard_line();
    return;
  }
  if (fits) state.include_file = platform::open_file(name, platform::OpenMode::Read);
  // The file the output goes to would be read back as it is written.
  if (platform::same_open_file(state.include_file, output::options.output_file)) {
    platform::close_file(state.include_file);
    state.include_file = platform::kNoHandle;
  }
  if (state.include_file == platform::kNoHandle) {
    state.include_chain = 0;
    report_error("open failure on include file");
  }
  discard_line();
}

}  // namespace mivo::input
