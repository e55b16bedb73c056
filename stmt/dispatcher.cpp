// The statement dispatcher: a statement is recognised by its first word or
// sign and handed to the operation that compiles that kind.
#include <array>

#include "codegen/codegen.h"
#include "decl/decl.h"
#include "expr/expr.h"
#include "input/input.h"
#include "stmt/stmt_internal.h"
#include "stmt/stmt.h"

namespace mivo::stmt {

namespace {

// A statement that begins with a keyword (matched as a whole word).
struct KeywordStatement {
  const char* keyword;
  void (*compile)();
  StatementKind kind;
  bool needs_semicolon;  // the ';' is required here rather than by compile
};

using enum StatementKind;

// Tried in this order before the label test...
constexpr std::array<KeywordStatement, 8> kLeadingKeywords{{
    {"if", compile_if, StmtIf, false},
    {"while", compile_while, StmtWhile, false},
    {"do", compile_do, StmtDo, false},
    {"for", compile_for, StmtFor, false},
    {"switch", compile_switch, StmtSwitch, false},
    {"case", compile_case, StmtCase, false},
    {"default", compile_default, StmtDefault, false},
    {"goto", compile_goto, StmtGoto, false},
}};
// ... and these after it.
constexpr std::array<KeywordStatement, 3> kTrailingKeywords{{
    {"return", compile_return, StmtReturn, true},
    {"break", compile_break, StmtBreak, true},
    {"continue", compile_continue, StmtContinue, true},
}};

// Compiles the statement of the first row whose keyword stands at the cursor.
template <std::size_t N>
bool keyword_statement(const std::array<KeywordStatement, N>& rows) {
  // Past the blanks a keyword can match only at its first character; at a
  // blank or the line's end every row is tried (each skips blanks itself).
  const input::LineBuffer& line = input::state.line;
  const char c = line.cur_char > 32 ? line.current_line[line.cursor] : 0;
  for (const KeywordStatement& row : rows) {
    if (c != 0 && row.keyword[0] != c) continue;
    if (!input::match_word(row.keyword)) continue;
    row.compile();
    if (row.needs_semicolon) input::require_semicolon();
    state.function.last_statement = row.kind;
    return true;
  }
  return false;
}

// A local declaration at the cursor, with its ';'. The refusals are
// reported but the declaration is entered all the same.
bool local_declaration() {
  symbols::DataType type;
  if (!symbols::match_type(type)) return false;
  if (state.switch_active) input::report_error("not allowed in switch");
  if (state.function.goto_used) input::report_error("not allowed with goto");
  if (state.function.decl_bytes < 0) input::report_error("must declare first in block");
  decl::declare_locals(type, state.function.decl_bytes);
  input::require_semicolon();
  return true;
}

// The first other statement of a block allocates everything declared at
// its head with one stack adjustment.
void close_declarations() {
  StmtState::Function& function = state.function;
  if (function.decl_bytes < 0) return;
  // The record only grows within a function: a later nested block without
  // locals must not hide an earlier one's from goto.
  if (function.block_depth > 1 && function.decl_bytes > function.nested_local_bytes) {
    function.nested_local_bytes = function.decl_bytes;
  }
  codegen::emit(codegen::PCode::ADJ_SP, sub16(codegen::state.stack_level, function.decl_bytes));
  function.decl_bytes = -1;
}

// The first test that succeeds decides the kind of statement.
void dispatch() {
  if (input::match_text("{")) {
    compile_block();
    return;
  }
  if (keyword_statement(kLeadingKeywords)) return;
  if (compile_label()) {
    state.function.last_statement = StmtLabel;
    return;
  }
  if (keyword_statement(kTrailingKeywords)) return;
  if (input::match_text(";")) {
    input::state.error_shown = false;
    return;
  }
  if (input::match_text("#asm")) {
    input::copy_asm_block();
    state.function.last_statement = StmtAsm;
    return;
  }
  expr::compile_expression(false);
  input::require_semicolon();
  state.function.last_statement = StmtExpr;
}

}  // namespace

// One statement of a function body; returns the kind compiled last. Every
// nesting of statements comes through here: the stack depth is checked here.
StatementKind compile_statement() {
  input::check_free_memory();
  if (input::state.line.cur_char == 0 && input::state.end_of_input)
    return state.function.last_statement;
  if (local_declaration()) return state.function.last_statement;
  close_declarations();
  dispatch();
  return state.function.last_statement;
}

}  // namespace mivo::stmt
