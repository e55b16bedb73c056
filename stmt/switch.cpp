// switch with its case and default labels. The body is compiled first; the
// dispatch (a call of __switch and the table of label and value pairs) is
// written after it, when every case is known.
#include "codegen/codegen.h"
#include "expr/expr.h"
#include "input/input.h"
#include "stmt/stmt_internal.h"
#include "stmt/stmt.h"
#include "symbols/symbols.h"

namespace mivo::stmt {

using codegen::PCode;

namespace {

// The dispatch table of the switch whose entries begin at first.
void write_dispatch(int first) {
  codegen::emit(PCode::SWITCH_CALL, 0);
  for (int entry = first; entry < state.case_next; ++entry) {
    codegen::emit(PCode::DW_LABEL, state.case_table[entry].label);
    codegen::emit(PCode::DW_VAL, state.case_table[entry].value);
  }
  codegen::emit(PCode::DW_VAL, 0);
  if (state.default_label != 0) codegen::emit(PCode::JMP_L, state.default_label);
}

}  // namespace

// selector, JMP D, body, JMP X, D:, dispatch, X: -- nested switches add
// their entries after the open ones and give them back at their end.
void compile_switch() {
  const bool outer_active = state.switch_active;
  const std::int16_t outer_default = state.default_label;
  const int first_entry = state.case_next;
  symbols::ControlFrame frame;
  symbols::push_control(frame, codegen::state.stack_level);
  // continue passes through a switch to the enclosing loop.
  symbols::state.control_stack[symbols::state.control_top - 1].continue_label = 0;
  input::require_token("(");
  expr::compile_expression(true);
  input::require_token(")");
  state.default_label = 0;
  state.switch_active = true;
  const std::int16_t dispatch_label = symbols::new_label();
  codegen::emit(PCode::JMP_L, dispatch_label);
  compile_statement();
  codegen::emit(PCode::JMP_L, frame.exit_label);
  codegen::emit(PCode::LABEL, dispatch_label);
  write_dispatch(first_entry);
  codegen::emit(PCode::LABEL, frame.exit_label);
  symbols::pop_control();
  state.case_next = first_entry;
  state.default_label = outer_default;
  state.switch_active = outer_active;
}

// case value: -- the label is written before the value is read.
void compile_case() {
  if (!state.switch_active) input::report_error("not in switch");
  if (state.case_next > case_limit) {
    input::report_error("too many cases");
    return;
  }
  CaseEntry& entry = state.case_table[state.case_next];
  entry.label = symbols::new_label();
  codegen::emit(PCode::LABEL, entry.label);
  std::int16_t value = 0;
  // A value that is not constant is recorded as 0, not as whatever the
  // failed expression left behind.
  if (expr::constant_expression(value) == symbols::DataType::TyNone) value = 0;
  entry.value = value;
  ++state.case_next;
  input::require_token(":");
}

// default: -- a later default replaces an earlier one.
void compile_default() {
  if (state.switch_active && state.default_label != 0) input::report_error("multiple defaults");
  if (!state.switch_active) input::report_error("not in switch");
  input::require_token(":");
  state.default_label = symbols::new_label();
  codegen::emit(PCode::LABEL, state.default_label);
}

}  // namespace mivo::stmt
