// Block-local declarations: offsets below the block's entry level, allocated
// later by the block's first statement.
#include "codegen/codegen.h"
#include "decl/decl.h"
#include "decl/decl_internal.h"
#include "input/input.h"

namespace mivo::decl {

using symbols::Identity;

// The declarators of one local declaration, each below the ones before it.
void declare_locals(symbols::DataType type, std::int16_t& block_bytes) {
  for (;;) {
    if (input::at_statement_end()) return;
    Identity identity;
    std::int16_t size;
    parse_declarator(type, Identity::IdArray, identity, size);
    block_bytes = add16(block_bytes, size);
    symbols::add_symbol(input::state.name_buffer, identity, type, size,
                        sub16(codegen::state.stack_level, block_bytes), symbols::Table::Local,
                        symbols::Storage::StAuto);
    if (!input::match_text(",")) return;
  }
}

}  // namespace mivo::decl
