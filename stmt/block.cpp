// Compound statements with the release of their locals, and return.
#include "codegen/codegen.h"
#include "expr/expr.h"
#include "input/input.h"
#include "stmt/statements.h"
#include "stmt/stmt.h"
#include "symbols/symbols.h"

namespace mivo::stmt {

using codegen::PCode;

// Whether the statement just compiled left the function, so that no code
// to leave a block, skip an else branch or end the function is needed.
static bool left_function() {
  return last_statement == StatementKind::StmtReturn || last_statement == StatementKind::StmtGoto;
}

// The statements up to the matching "}"; a nested block releases the locals
// allocated at its first statement.
void compile_block() {
  const std::int16_t entry_level = codegen::stack_level;
  const std::int16_t entry_top = symbols::local_top;
  decl_bytes = 0;
  ++block_depth;
  while (!input::match_text("}")) {
    if (input::end_of_input) {
      input::report_error("no final }");
      break;
    }
    compile_statement();
  }
  --block_depth;
  if (block_depth != 0) {
    if (left_function()) {
      codegen::stack_level = entry_level;
    } else {
      codegen::emit(PCode::ADJ_SP, entry_level);
    }
  }
  symbols::release_locals(entry_top);
  decl_bytes = -1;
}

// The optional value and the function exit; code after the return is
// compiled at the level it had.
void compile_return() {
  if (!input::at_statement_end()) expr::compile_expression(true);
  const std::int16_t level = codegen::stack_level;
  codegen::emit(PCode::LEAVE, 0);
  codegen::stack_level = level;
}

// The then branch, and the else branch when "else" follows it.
void compile_if() {
  const std::int16_t false_label = symbols::new_label();
  expr::compile_condition(false_label, true);
  // An empty or compound then branch leaves last_statement as it finds it;
  // it must not inherit a return from before the if.
  last_statement = StatementKind::StmtIf;
  compile_statement();
  if (!input::match_word("else")) {
    codegen::emit(PCode::LABEL, false_label);
    return;
  }
  const std::int16_t end_label = symbols::new_label();
  if (!left_function()) codegen::emit(PCode::JMP_L, end_label);
  codegen::emit(PCode::LABEL, false_label);
  compile_statement();
  codegen::emit(PCode::LABEL, end_label);
}

}  // namespace mivo::stmt
