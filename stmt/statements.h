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
extern std::array<CaseEntry, kCaseEntries> case_table;
extern int case_next;               // where the next case entry goes
extern std::int16_t default_label;  // of the innermost switch, 0 for none

using symbols::add16;

}  // namespace mivo::stmt
