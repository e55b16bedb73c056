// Diagnostics: the line, a marker under the cursor and the message, at most
// one per statement.
#include "input/input.h"
#include "output/output.h"
#include "platform/platform.h"

namespace mivo::input {

// Shows a diagnostic unless one was already shown in this statement.
void report_error(const char* message) {
  if (state.error_shown) return;
  state.error_shown = true;
  show_line(state.line.current_line, platform::kStderr);
  print_marker(message, platform::kStderr);
  if (output::options.alarm_option) platform::write_char(platform::kStderr, 7);
  if (output::options.pause_option) {
    platform::flush(platform::kStderr);
    platform::pause_for_enter();
  }
  // The source line itself is already in the listing.
  if (output::options.listing_file > 0) print_marker(message, output::options.listing_file);
}

// Writes the text and a newline to the stream.
void show_line(const char* text, int stream) {
  platform::write_string(stream, text);
  platform::write_char(stream, '\n');
}

// The marker "/\" with the backslash under the cursor's character, then
// the message line.
void print_marker(const char* message, int stream) {
  for (int i = 2; i <= state.line.cursor; ++i) platform::write_char(stream, ' ');
  platform::write_string(stream, "/\\\n**** ");
  platform::write_string(stream, message);
  platform::write_char(stream, '\n');
}

// Steps over the literal, or reports it missing.
void require_token(const char* literal) {
  if (!match_text(literal)) report_error("missing token");
}

// A found ";" ends the statement, so the next diagnostic is shown again.
void require_semicolon() {
  if (match_text(";")) {
    state.error_shown = false;
  } else {
    report_error("no semicolon");
  }
}

// Reports the token at the cursor and drops it, so that parsing goes on
// after it.
void report_illegal_symbol() {
  report_error("illegal symbol");
  skip_junk();
}

void report_already_defined() {
  report_error("already defined");
}

void report_must_be_lvalue() {
  report_error("must be lvalue");
}

// A stray #else or #endif stands on a line of its own: it does not quiet
// the diagnostics of the statement around it.
void report_no_matching_if() {
  report_error("no matching #if...");
  state.error_shown = false;
}

// Shows the message (unless the statement already has one) and ends the
// run with status 7.
void report_fatal(const char* message) {
  report_error(message);
  platform::end_run(7);
}

}  // namespace mivo::input
