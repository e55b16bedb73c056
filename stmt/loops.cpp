// if, while, do and for: straight-line code with internal labels; the loops
// push a frame for break and continue.
#include "codegen/codegen.h"
#include "expr/expr.h"
#include "input/input.h"
#include "stmt/stmt_internal.h"
#include "stmt/stmt.h"
#include "symbols/symbols.h"

namespace mivo::stmt {

using codegen::PCode;

// The then branch, and the else branch when "else" follows it.
void compile_if() {
  const std::int16_t false_label = symbols::new_label();
  expr::compile_condition(false_label, true);
  // Compound and empty statements leave last_statement as they find it, so
  // each branch starts from StmtIf: the then branch must not inherit a return
  // from before the if, nor the else branch one from the then branch (a block
  // in it would then skip the release of its locals).
  state.function.last_statement = StatementKind::StmtIf;
  compile_statement();
  if (!input::match_word("else")) {
    codegen::emit(PCode::LABEL, false_label);
    return;
  }
  const std::int16_t end_label = symbols::new_label();
  if (!left_function()) codegen::emit(PCode::JMP_L, end_label);
  codegen::emit(PCode::LABEL, false_label);
  state.function.last_statement = StatementKind::StmtIf;
  compile_statement();
  codegen::emit(PCode::LABEL, end_label);
}

namespace {

// The end every loop shares: the jump back to C and the exit label X.
void close_loop(const symbols::ControlFrame& frame) {
  codegen::emit(PCode::JMP_L, frame.continue_label);
  codegen::emit(PCode::LABEL, frame.exit_label);
  symbols::pop_control();
}

}  // namespace

// C:, cond->X, body, JMP C, X:
void compile_while() {
  symbols::ControlFrame frame;
  symbols::push_control(frame, codegen::state.stack_level);
  codegen::emit(PCode::LABEL, frame.continue_label);
  expr::compile_condition(frame.exit_label, true);
  compile_statement();
  close_loop(frame);
}

// C:, body, [K:,] cond->X, JMP C, X:; continue goes to K, before the
// condition, which is labelled only when the body holds a continue.
void compile_do() {
  symbols::ControlFrame frame;
  frame.continue_at_condition = true;
  symbols::push_control(frame, codegen::state.stack_level);
  const int position = symbols::state.control_top - 1;
  codegen::emit(PCode::LABEL, frame.continue_label);
  compile_statement();
  const std::int16_t condition_label = symbols::state.control_stack[position].condition_label;
  if (condition_label != 0) codegen::emit(PCode::LABEL, condition_label);
  input::require_token("while");
  expr::compile_condition(frame.exit_label, true);
  close_loop(frame);
  input::require_semicolon();
}

// init, T:, cond->X, JMP B, C:, step, JMP T, B:, body, JMP C, X: -- the step
// stands before the body because the text is compiled in the order read.
void compile_for() {
  symbols::ControlFrame frame;
  symbols::push_control(frame, codegen::state.stack_level);
  const std::int16_t test_label = symbols::new_label();
  const std::int16_t body_label = symbols::new_label();
  input::require_token("(");
  if (!input::match_text(";")) {
    expr::compile_expression(false);
    input::require_semicolon();
  }
  codegen::emit(PCode::LABEL, test_label);
  if (!input::match_text(";")) {
    expr::compile_condition(frame.exit_label, false);
    input::require_semicolon();
  }
  codegen::emit(PCode::JMP_L, body_label);
  codegen::emit(PCode::LABEL, frame.continue_label);
  if (!input::match_text(")")) {
    expr::compile_expression(false);
    input::require_token(")");
  }
  codegen::emit(PCode::JMP_L, test_label);
  codegen::emit(PCode::LABEL, body_label);
  compile_statement();
  close_loop(frame);
}

}  // namespace mivo::stmt
