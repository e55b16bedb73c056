// Function calls: arguments pushed left to right as words, the count in CL,
// the caller removes them.
#include <cstring>

#include "expr/expr.h"
#include "expr/levels.h"
#include "input/input.h"

namespace mivo::expr {

using codegen::emit;
using codegen::PCode;

namespace {

// The run-time routine that returns the caller's argument count from CL,
// which a call of it must therefore leave alone.
constexpr const char* kArgCountRoutine = "MIVOARGC";

[[nodiscard]] bool is_arg_count_routine(SymbolRef callee) {
  if (callee == symbols::kNoSymbol) {
    return false;
  }
  const char* name = symbols::name(callee);
  const std::size_t length = std::strlen(kArgCountRoutine);
  return std::strncmp(name, kArgCountRoutine, length) == 0 &&
         static_cast<unsigned char>(name[length]) < 32;
}

}  // namespace

// Compiles the argument list after "(" and the call of callee by name, or
// through the address in AX when callee is kNoSymbol.
void compile_call(SymbolRef callee) {
  const bool by_name = callee != symbols::kNoSymbol;
  std::int16_t count = 0;
  for (;;) {
    input::skip_blanks();
    if (input::line.cur_char == ')' || input::at_statement_end()) {
      break;
    }
    std::int16_t value = 0;
    if (by_name) {
      (void)parse_expression(value);
      emit(PCode::PUSH_A);
    } else {
      emit(PCode::PUSH_A);
      (void)parse_expression(value);
      emit(PCode::SWAP_A_TOS);
    }
    count = static_cast<std::int16_t>(count + 2);
    if (!input::match_text(",")) {
      break;
    }
  }
  input::require_token(")");
  if (!is_arg_count_routine(callee)) {
    emit(PCode::SET_ARGC, static_cast<std::int16_t>(count / 2));
  }
  if (by_name) {
    emit(PCode::CALL_M, callee);
  } else {
    emit(PCode::CALL_A);
  }
  emit(PCode::ADJ_SP, static_cast<std::int16_t>(codegen::stack_level + count));
}

}  // namespace mivo::expr
