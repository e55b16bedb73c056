// The statement compiler's state and its reset.
#include "stmt/stmt_internal.h"
#include "stmt/stmt.h"

namespace mivo::stmt {

StmtState state;

bool left_function() {
  const StatementKind last = state.function.last_statement;
  return last == StatementKind::StmtReturn || last == StatementKind::StmtGoto;
}

void reset_function_state() {
  state.function = {};
}

void reset() {
  state = {};
}

}  // namespace mivo::stmt
