// The stack of enclosing loops and switches that break and continue consult.
#include "input/input.h"
#include "symbols/symbols.h"

namespace mivo::symbols {

namespace {
constexpr int kUsableFrames = kControlFrames - 1;
}

// The labels are drawn even when the push is refused.
void push_control(ControlFrame& frame, std::int16_t stack_level) {
  frame.entry_stack_level = stack_level;
  frame.continue_label = new_label();
  frame.exit_label = new_label();
  if (state.control_top >= kUsableFrames) input::report_fatal("control statement nesting limit");
  state.control_stack[static_cast<std::size_t>(state.control_top)] = frame;
  ++state.control_top;
}

void pop_control() {
  if (state.control_top > 0) --state.control_top;
}

// The frame below position, or -1 after "out of context".
int enclosing_frame(int position) {
  if (position <= 0 || position > state.control_top) {
    input::report_error("out of context");
    return -1;
  }
  return position - 1;
}

}  // namespace mivo::symbols
