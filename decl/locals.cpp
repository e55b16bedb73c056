// Block-local declarations: offsets below the block's entry level, allocated
// later by the block's first statement.
#include "codegen/codegen.h"
#include "decl/decl.h"
#include "decl/declarations.h"
#include "input/input.h"
#include "stmt/stmt.h"

namespace mivo::decl {

using symbols::Identity;

// The declarators of one local declaration; the refusals are reported but
// the declaration is entered all the same.
void declare_locals(symbols::DataType type) {
  if (stmt::switch_active) input::report_error("not allowed in switch");
  if (stmt::goto_used) input::report_error("not allowed with goto");
  if (stmt::decl_bytes < 0) input::report_error("must declare first in block");
  for (;;) {
    if (input::at_statement_end()) return;
    Identity identity;
    std::int16_t size;
    parse_declarator(type, Identity::IdArray, identity, size);
    stmt::decl_bytes = add16(stmt::decl_bytes, size);
    symbols::add_symbol(input::name_buffer, identity, type, size,
                        add16(codegen::stack_level, -stmt::decl_bytes), symbols::Table::Local,
                        symbols::Storage::StAuto);
    if (!input::match_text(",")) return;
  }
}

}  // namespace mivo::decl
