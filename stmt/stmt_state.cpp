// The statement compiler's state and its reset.
#include "stmt/statements.h"
#include "stmt/stmt.h"

namespace mivo::stmt {

StatementKind last_statement = StatementKind::StmtNone;
// -1 outside any block: a declaration there is not at the head of a block.
std::int16_t decl_bytes = -1;
std::int16_t block_depth = 0;
std::int16_t nested_local_bytes = 0;
bool goto_used = false;
bool switch_active = false;

std::array<CaseEntry, kCaseEntries> case_table{};
int case_next = 0;
std::int16_t default_label = 0;

void reset_function_state() {
  last_statement = StatementKind::StmtNone;
  goto_used = false;
  nested_local_bytes = 0;
  block_depth = 0;
  decl_bytes = -1;
}

void reset() {
  reset_function_state();
  switch_active = false;
  case_table = {};
  case_next = 0;
  default_label = 0;
}

}  // namespace mivo::stmt
