// Driver state shared by the files of the driver only.
#pragma once

namespace mivo::driver {

// The state of the driver, defined once; reset() is `state = {}`.
struct DriverState {
  // The command-line words kept for the run; words[0] is the program's name.
  int word_count = 0;
  const char* const* words = nullptr;
  // Input files: the word examined last for a file name, and how many times
  // an input has been made current (0 until the first one is opened).
  int next_arg = 0;
  int inputs_started = 0;
};
extern DriverState state;

}  // namespace mivo::driver
