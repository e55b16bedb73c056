// The state of the input subsystem, defined once, and its reset.
#include "input/input_state.h"

#include "input/input.h"
#include "platform/platform.h"

namespace mivo::input {

// The line buffers and the cursor, shared by every scan.
LineBuffer line{{}, {}, nullptr, 0, 0, 0};  // reset() points current_line at clean_line
// Input files: the main source and the single include slot.
int source_file = platform::kNoHandle;
int include_file = platform::kNoHandle;
bool end_of_input = false;
bool preprocess_on = true;

// Scanner results.
char name_buffer[kNameBytes] = {};
char macro_name_buffer[kNameBytes] = {};
std::int16_t operator_index = 0;
std::int16_t operator_length = 0;

// One diagnostic per statement.
bool error_shown = false;

// Macros and conditionals.
std::array<std::uint8_t, kMacroSlots * kMacroEntryBytes> macro_names{};
std::array<char, kMacroTextBytes> macro_texts{};
int macro_text_end = 0;
int if_depth = 0;
int skip_depth = 0;

// clean_line building and the include chain.
int clean_index = -1;
bool clean_overflow = false;
int include_chain = 0;
NextInputHook next_input_hook = nullptr;

// Not part of the compile state: set once per run by the entry.
std::uintptr_t stack_base = 0;

void reset() {
  line.raw_line.fill(0);
  line.clean_line.fill(0);
  line.current_line = line.clean_line.data();
  line.cursor = 0;
  line.cur_char = 0;
  line.peek_char = 0;
  source_file = platform::kNoHandle;
  include_file = platform::kNoHandle;
  end_of_input = false;
  preprocess_on = true;
  for (char& c : name_buffer) c = 0;
  for (char& c : macro_name_buffer) c = 0;
  operator_index = 0;
  operator_length = 0;
  error_shown = false;
  macro_names.fill(0);
  macro_texts.fill(0);
  macro_text_end = 0;
  if_depth = 0;
  skip_depth = 0;
  clean_index = -1;
  clean_overflow = false;
  include_chain = 0;
  next_input_hook = nullptr;
}

void mark_stack_base() {
  stack_base = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

}  // namespace mivo::input
