// Compound statements with the release of their locals, and return.
#include "codegen/codegen.h"
#include "expr/expr.h"
#include "input/input.h"
#include "stmt/stmt_internal.h"
#include "stmt/stmt.h"
#include "symbols/symbols.h"

namespace mivo::stmt {

using codegen::PCode;

// The statements up to the matching "}"; a nested block releases the locals
// allocated at its first statement.
void compile_block() {
  const std::int16_t entry_level = codegen::state.stack_level;
  const std::int16_t entry_top = symbols::state.local_top;
  state.function.decl_bytes = 0;
  ++state.function.block_depth;
  while (!input::match_text("}")) {
    // The input may end while the last line still holds statements (a
    // comment left open at the end): those are compiled before the block ends.
    if (input::state.end_of_input && input::state.line.cur_char == 0) {
      input::report_error("no final }");
      break;
    }
    compile_statement();
  }
  --state.function.block_depth;
  if (state.function.block_depth != 0) {
    if (left_function()) {
      codegen::resume_at_level(entry_level);
    } else {
      codegen::emit(PCode::ADJ_SP, entry_level);
    }
  }
  symbols::release_locals(entry_top);
  state.function.decl_bytes = -1;
}

// The optional value and the function exit; code after the return is
// compiled at the level it had.
void compile_return() {
  if (!input::at_statement_end()) expr::compile_expression(true);
  codegen::emit_keeping_level(PCode::LEAVE, 0);
}

}  // namespace mivo::stmt
