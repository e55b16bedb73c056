// Operations and state shared by the .cpp files of the statements subsystem;
// not part of its public interface.
#pragma once

#include <array>
#include <cstdint>

#include "stmt/stmt.h"
#include "symbols/symbols.h"

namespace mivo::stmt {

// Each is called after its keyword (or "{") has been matched.
void compile_block();
void compile_return();
void compile_if();
void compile_while();
void compile_do();
void compile_for();
void compile_switch();
void compile_case();
void compile_default();
void compile_goto();
void compile_break();
void compile_continue();
// Compiles a statement label when the text at the cursor is a name directly
// followed by ':'; otherwise leaves the cursor where it was.
[[nodiscard]] bool compile_label();
// Finds or enters the label named in input::name_buffer; its label number.
std::int16_t label_number(bool defining);

// The case labels of every switch open at one time, innermost last.
struct CaseEntry {
  std::int16_t label;
  std::int16_t value;
};
inline constexpr int kCaseEntries = 90;
inline constexpr int case_limit = kCaseEntries - 1;  // the last entry that may be filled

// The state of the statement compiler, defined once; reset() is
// `state = {}`, and the per-function part is reset by `state.function = {}`.
struct StmtState {
  struct Function {
    // Kind of the statement compiled last; only return and goto are consulted.
    StatementKind last_statement = StatementKind::StmtNone;
    // Bytes of locals declared at the head of the current block; -1 once its
    // first statement has been reached, and outside any block.
    std::int16_t decl_bytes = -1;
    // Compound statements open in the current function.
    std::int16_t block_depth = 0;
    // Record of locals declared in nested blocks, consulted by goto.
    std::int16_t nested_local_bytes = 0;
    // A goto has been compiled in the current function.
    bool goto_used = false;
  } function;
  // The statement being compiled lies inside a switch body.
  bool switch_active = false;
  std::array<CaseEntry, kCaseEntries> case_table{};
  int case_next = 0;               // where the next case entry goes
  std::int16_t default_label = 0;  // of the innermost switch, 0 for none
};
extern StmtState state;

using symbols::sub16;

}  // namespace mivo::stmt
