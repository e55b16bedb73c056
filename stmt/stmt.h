// Statements: the dispatcher, compound statements with their locals, return,
// the conditionals and loops, switch, goto, labels, break and continue.
#pragma once

#include <cstdint>

namespace mivo::stmt {

enum class StatementKind : std::uint8_t {
  StmtNone = 0,
  StmtIf = 1,
  StmtWhile = 2,
  StmtReturn = 3,
  StmtBreak = 4,
  StmtContinue = 5,
  StmtAsm = 6,
  StmtExpr = 7,
  StmtDo = 8,
  StmtFor = 9,
  StmtSwitch = 10,
  StmtCase = 11,
  StmtDefault = 12,
  StmtGoto = 13,
  StmtLabel = 14,
};

// Kind of the statement compiled last; only return and goto are consulted.
extern StatementKind last_statement;
// Whether the statement just compiled left the function (return or goto),
// so that no code to leave a block, skip an else branch or end the function
// is needed after it.
[[nodiscard]] inline bool left_function() {
  return last_statement == StatementKind::StmtReturn || last_statement == StatementKind::StmtGoto;
}
// Bytes of locals declared at the head of the current block; -1 once its
// first statement has been reached.
extern std::int16_t decl_bytes;
// Compound statements open in the current function.
extern std::int16_t block_depth;
// Record of locals declared in nested blocks, consulted by goto.
extern std::int16_t nested_local_bytes;
// A goto has been compiled in the current function.
extern bool goto_used;
// The statement being compiled lies inside a switch body.
extern bool switch_active;

StatementKind compile_statement();

// Per-function state, set at the start of every function definition.
void reset_function_state();
void reset();

}  // namespace mivo::stmt
