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

// Whether the statement just compiled left the function (return or goto),
// so that no code to leave a block, skip an else branch or end the function
// is needed after it.
[[nodiscard]] bool left_function();

StatementKind compile_statement();

// Per-function state, set at the start of every function definition.
void reset_function_state();
// The start-up state: `state = {}`.
void reset();

}  // namespace mivo::stmt
