// Driver state shared by the files of the driver only.
#pragma once

namespace mivo::driver {

// The command-line words kept for the run; words[0] is the program's name.
extern int word_count;
extern const char* const* words;

// Input files: the word examined last for a file name, and how many times an
// input has been made current (0 until the first one is opened).
extern int next_arg;
extern int inputs_started;

// The option state at its defaults: no listing, output to standard output,
// the optimizer on, no alarm, monitor or pause.
void reset_options();

// A failed write on the assembly output (a listing sent there included)
// ends the run with "write error on " and the output's name, status 7;
// failures on other handles are left alone. Any failed write while Ctrl-C
// is pending ends the run with status 2.
void report_write_error(int handle);
// Closes the output at the end of the run, then ends it as above when any
// of the output was lost.
void close_output();

}  // namespace mivo::driver
