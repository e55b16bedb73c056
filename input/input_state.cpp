// The state of the input subsystem, defined once, and its reset.
#include "input/input_internal.h"

#include "input/input.h"
#include "platform/platform.h"

namespace mivo::input {

InputState state;

// Not part of the compile state: set once per run by the entry.
std::uintptr_t stack_base = 0;

void reset() {
  state = {};
  state.line.current_line = state.line.clean_line.data();
}

void mark_stack_base() {
  stack_base = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

}  // namespace mivo::input
