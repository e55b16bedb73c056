// Function calls: arguments pushed left to right as words, the count in CL,
// the caller removes them.
#include "expr/expr.h"
#include "expr/expr_internal.h"
#include "input/input.h"

namespace mivo::expr {

// Compiles the argument list after "(" and the call of callee by name, or
// through the address in AX when callee is kNoSymbol.
void compile_call(SymbolRef callee) {
  const bool by_name = callee != symbols::kNoSymbol;
  std::int16_t count = 0;
  for (;;) {
    input::skip_blanks();
    if (input::state.line.cur_char == ')' || input::at_statement_end()) {
      break;
    }
    std::int16_t value = 0;
    begin_argument(by_name);
    (void)parse_expression(value);
    end_argument(by_name);
    count = symbols::add16(count, 2);
    if (!input::match_text(",")) {
      break;
    }
  }
  input::require_token(")");
  issue_call(callee, count);
}

}  // namespace mivo::expr
