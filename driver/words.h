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

}  // namespace mivo::driver
