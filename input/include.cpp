// The #include line: include files nest, each read to its end before the
// file that included it goes on.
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
// directive): opens the named file and reads it next; when it ends, reading
// resumes in the file that included it. Discards the line.
void open_include() {
  skip_blanks();
  char name[kIncludeNameBytes];
  const bool fits = copy_include_name(name);
  // A file that includes itself would nest without end.
  if (state.include_file == platform::kNoHandle) state.include_opens = 0;
  if (state.include_file != platform::kNoHandle &&
      (state.outer_count == kIncludeNestingLimit || state.include_opens >= kIncludeOpensLimit)) {
    report_error("include nesting too deep");
    discard_line();
    return;
  }
  int handle = fits ? platform::open_file(name, platform::OpenMode::Read) : platform::kNoHandle;
  // The file the output goes to would be read back as it is written.
  if (platform::same_open_file(handle, output::options.output_file)) {
    platform::close_file(handle);
    handle = platform::kNoHandle;
  }
  if (handle == platform::kNoHandle) {
    report_error("open failure on include file");
  } else {
    if (state.include_file != platform::kNoHandle) {
      state.outer_includes[state.outer_count++] = state.include_file;
    }
    state.include_file = handle;
    ++state.include_opens;
  }
  discard_line();
}

}  // namespace mivo::input
