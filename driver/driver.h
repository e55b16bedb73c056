// The compiler driver: start-up, options, input and output files and the
// top-level loop.
#pragma once

#include "platform/platform.h"

namespace mivo::driver {

// Sets output::options from the option words.
void parse_options();
void open_next_input();
// Opens the file or ends the run with "open error on " and status 7.
int open_or_fail(const char* name, platform::OpenMode mode);
void compile_program();

// Start-up state of the options, the saved words and the input files.
void reset();

// The whole run, from the banner to the exit status. The words are kept for
// the run; argv[0] is the program's name.
int run(int argc, const char* const* argv);

}  // namespace mivo::driver
