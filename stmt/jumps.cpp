// goto and statement labels, break and continue.
#include "codegen/codegen.h"
#include "input/input.h"
#include "stmt/stmt_internal.h"
#include "stmt/stmt.h"
#include "symbols/symbols.h"

namespace mivo::stmt {

using codegen::PCode;
using symbols::DataType;
using symbols::Identity;

namespace {
// A label entry's data type is its defined flag: TyNone until its "name:".
constexpr DataType kLabelDefined = static_cast<DataType>(1);
}  // namespace

// goto name; -- no stack adjustment is written, so goto and locals of
// nested blocks exclude each other.
void compile_goto() {
  if (state.function.nested_local_bytes > 0) {
    input::report_error("not allowed with block-locals");
  } else {
    state.function.goto_used = true;
  }
  if (input::scan_name(input::state.name_buffer)) {
    codegen::emit(PCode::JMP_L, label_number(false));
  } else {
    input::report_error("bad label");
  }
  input::require_semicolon();
}

// name: with the colon directly after the name. Most statements that begin
// with a name are none: where no colon follows it, the name is not read.
bool compile_label() {
  input::skip_blanks();
  if (!input::name_followed_by(':')) return false;
  const int start = input::state.line.cursor;
  if (input::scan_name(input::state.name_buffer) && input::take_char() == ':') {
    codegen::emit(PCode::LABEL, label_number(true));
    return true;
  }
  input::set_cursor(start);
  return false;
}

// Labels have function scope; the entry's offset is the internal label
// number.
std::int16_t label_number(bool defining) {
  const symbols::SymbolRef entry = symbols::find_local(input::state.name_buffer);
  if (entry == symbols::kNoSymbol) {
    return symbols::offset(symbols::add_symbol(
        input::state.name_buffer, Identity::IdLabel, defining ? kLabelDefined : DataType::TyNone, 0,
        symbols::new_label(), symbols::Table::Local, symbols::Storage::StNone));
  }
  // A parameter whose declaration never came also has identity 0; only the
  // storage tells it from a label.
  if (symbols::identity(entry) != Identity::IdLabel ||
      symbols::storage(entry) != symbols::Storage::StNone) {
    input::report_error("not a label");
  } else if (defining) {
    if (symbols::data_type(entry) != DataType::TyNone) {
      input::report_error("duplicate label");
    } else {
      symbols::set_data_type(entry, kLabelDefined);
    }
  }
  return symbols::offset(entry);
}

namespace {

// Releases what was allocated since the frame's statement began, jumps, and
// goes on compiling at the level the block had.
void jump_out(const symbols::ControlFrame& frame, std::int16_t target) {
  codegen::emit_keeping_level(PCode::ADJ_SP, frame.entry_stack_level);
  codegen::emit(PCode::JMP_L, target);
}

}  // namespace

// break: to the exit of the innermost loop or switch.
void compile_break() {
  const int frame = symbols::enclosing_frame(symbols::state.control_top);
  if (frame < 0) return;
  const symbols::ControlFrame& target = symbols::state.control_stack[frame];
  jump_out(target, target.exit_label);
}

// continue: to the innermost loop, passing over switches.
void compile_continue() {
  int frame = symbols::state.control_top;
  do {
    frame = symbols::enclosing_frame(frame);
    if (frame < 0) return;
  } while (symbols::state.control_stack[frame].continue_label == 0);
  symbols::ControlFrame& target = symbols::state.control_stack[frame];
  if (!target.continue_at_condition) {
    jump_out(target, target.continue_label);
    return;
  }
  if (target.condition_label == 0) target.condition_label = symbols::new_label();
  jump_out(target, target.condition_label);
}

}  // namespace mivo::stmt
