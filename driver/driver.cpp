// Start-up, the top-level loop and the end of the run.
#include "driver/driver.h"

#include <new>

#include "codegen/codegen.h"
#include "decl/decl.h"
#include "driver/driver_internal.h"
#include "expr/expr.h"
#include "input/input.h"
#include "output/output.h"
#include "platform/platform.h"
#include "stmt/stmt.h"
#include "symbols/symbols.h"

namespace mivo::driver {

DriverState state;

namespace {

void write_banner() {
  platform::write_string(platform::kStderr, "Tervic, Version 2.2, Revision Level 117\n");
  platform::write_string(platform::kStderr, "Copyright (c) 2026 The mivo authors\n");
  platform::write_string(platform::kStderr, "\n");
}

void write_exit_code(int status) {
  char digits[4] = {};
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + status % 10);
    status /= 10;
  } while (status > 0);
  platform::write_string(platform::kStderr, "Exit Code: ");
  while (n > 0) platform::write_char(platform::kStderr, digits[--n]);
  platform::write_char(platform::kStderr, '\n');
}

// Every subsystem back to its start-up state, so that one process can run
// the compiler many times.
void reset_all() {
  platform::reset();
  output::reset();
  input::reset();
  symbols::reset();
  codegen::reset();
  expr::reset();
  stmt::reset();
  decl::reset();
  reset();
}

// The start-up order, the compilation and the closing of the output.
void compile_run(int argc, const char* const* argv) {
  platform::set_write_error_handler(output::report_write_error);
  input::set_next_input_hook(open_next_input);
  write_banner();
  state.word_count = argc;
  state.words = argv;
  parse_options();
  open_next_input();
  input::preprocess_line();
  codegen::write_header();
  compile_program();
  codegen::write_trailer();
  output::close_output();
}

}  // namespace

void reset() {
  state = {};
}

// Takes top-level items until the input is exhausted: declarations, the
// three directives, and function definitions. The last line can still hold
// text when the input ends: a comment left open at the end of the input ends
// the line after the text before it, which must be compiled too.
void compile_program() {
  while (!input::state.end_of_input || input::state.line.cur_char != 0) {
    if (input::match_word("extern")) {
      decl::declare_globals(symbols::Storage::StExtern);
    } else if (!decl::declare_globals(symbols::Storage::StGlobal)) {
      if (input::match_text("#asm")) {
        input::copy_asm_block();
      } else if (input::match_text("#include")) {
        input::open_include();
      } else if (input::match_text("#define")) {
        input::define_macro();
      } else {
        decl::define_function();
      }
    }
    input::skip_blanks();
  }
}

int run(int argc, const char* const* argv) {
  reset_all();
  input::mark_stack_base();
  platform::install_interrupt_handler();
  platform::ignore_write_signals();
  int status = 0;
  try {
    compile_run(argc, argv);
  } catch (const platform::RunEnd& end) {
    status = end.status % 256;
  } catch (const std::bad_alloc&) {
    status = 1;
  }
  // The files are closed below whatever their state; nothing more is reported.
  platform::set_write_error_handler(nullptr);
  if (status != 0) write_exit_code(status);
  platform::close_all();
  return status;
}

}  // namespace mivo::driver
