// Global and extern declarations with their data definitions and initializers.
#include <cstring>

#include "codegen/codegen.h"
#include "decl/decl.h"
#include "decl/decl_internal.h"
#include "expr/expr.h"
#include "input/input.h"

namespace mivo::decl {

using symbols::DataType;
using symbols::Identity;
using symbols::Storage;

// A declaration that begins with a type keyword, or anything after extern.
bool declare_globals(Storage storage) {
  DataType type;
  if (!symbols::match_type(type)) {
    if (storage == Storage::StGlobal) return false;
    type = DataType::TyInt;
  }
  declare_global_list(type, storage);
  input::require_semicolon();
  return true;
}

namespace {

// The bytes a global object occupies, as its symbol entry records them.
std::int16_t entry_size(int element_size, Identity identity, std::int16_t dimension) {
  switch (identity) {
    case Identity::IdPointer:
      return 2;
    case Identity::IdArray:
      return mul16(dimension, element_size);
    default:
      return static_cast<std::int16_t>(element_size);
  }
}

// What follows a declarator's name, read from the rest of the line without
// moving the cursor: a function for '(', an array for '[', else the identity
// the declarator has so far.
Identity identity_ahead(Identity so_far) {
  if (so_far != Identity::IdVariable) return so_far;
  const char* rest = input::text_at_cursor();
  while (*rest == ' ' || *rest == '\t') ++rest;
  if (*rest == '(') return Identity::IdFunction;
  if (*rest == '[') return Identity::IdArray;
  return Identity::IdVariable;
}

// An extern declaration that a definition of the same type may complete.
bool completes_extern(symbols::SymbolRef entry, Identity identity, DataType type) {
  return symbols::storage(entry) == Storage::StExtern && symbols::identity(entry) == identity &&
         symbols::data_type(entry) == type;
}

}  // namespace

// name, *name, name[n], name[] and name(), separated by commas. The
// definition of a name declared extern before, with the same type, is that
// name's definition; any other second declaration is already defined.
void declare_global_list(DataType type, Storage storage) {
  const int element_size = symbols::element_size(type);
  for (;;) {
    if (input::at_statement_end()) return;
    Identity identity = Identity::IdVariable;
    std::int16_t dimension = 1;
    if (input::match_text("*")) {
      identity = Identity::IdPointer;
      dimension = 0;
    }
    if (!input::scan_name(input::state.name_buffer)) input::report_illegal_symbol();
    // The initializers below parse expressions; keep the name for the entry.
    char name[input::kNameBytes];
    std::memcpy(name, input::state.name_buffer, sizeof name);
    symbols::SymbolRef declared = symbols::find_global(name);
    const Identity ahead = identity_ahead(identity);
    const bool defines = storage == Storage::StGlobal && ahead != Identity::IdFunction;
    if (declared != symbols::kNoSymbol && !(defines && completes_extern(declared, ahead, type))) {
      input::report_already_defined();
      declared = symbols::kNoSymbol;
    }
    if (identity == Identity::IdVariable) {
      if (input::match_text("(")) {
        identity = Identity::IdFunction;
        input::require_token(")");
      } else if (input::match_text("[")) {
        identity = Identity::IdArray;
        dimension = array_size();
      }
    }
    // A declarator that continued on the next line turned out otherwise.
    if (declared != symbols::kNoSymbol &&
        (identity == Identity::IdFunction || !completes_extern(declared, identity, type))) {
      input::report_already_defined();
      declared = symbols::kNoSymbol;
    }
    if (storage == Storage::StExtern) {
      codegen::declare_external(name, element_size, identity);
    } else if (identity != Identity::IdFunction) {
      emit_global_data(element_size, identity, dimension);
    }
    const std::int16_t size = entry_size(element_size, identity, dimension);
    if (declared != symbols::kNoSymbol) {
      symbols::set_storage(declared, Storage::StGlobal);
      symbols::set_size(declared, size);
    } else {
      symbols::add_symbol(name, identity, type, size, 0, symbols::Table::Global, storage);
    }
    if (!input::match_text(",")) return;
  }
}

// What follows '[': a constant dimension or nothing, and the ']'.
std::int16_t array_size() {
  if (input::match_text("]")) return 0;
  std::int16_t dimension = 0;
  if (expr::constant_expression(dimension) == DataType::TyNone) dimension = 1;
  if (dimension < 0) {
    input::report_error("negative size illegal");
    dimension = neg16(dimension);
    // 32768 elements have no positive 16-bit count; such an object would get
    // no data line at all and leave its label line open.
    if (dimension < 0) dimension = 1;
  }
  input::require_token("]");
  return dimension;
}

// Label, initial values and zero fill of one global object. The remaining
// count starts at the dimension, or at -1 when there is none (pointers and
// empty brackets).
void emit_global_data(int element_size, Identity identity, std::int16_t dimension) {
  expr::state.literal_size = 0;
  std::int16_t remaining = dimension == 0 ? std::int16_t{-1} : dimension;
  const std::int16_t start = remaining;
  codegen::declare_public(input::state.name_buffer, identity);
  if (input::match_text("=")) {
    if (input::match_text("{")) {
      while (remaining != 0) {
        initializer_item(element_size, identity, remaining);
        if (!input::match_text(",")) break;
      }
      input::require_token("}");
    } else {
      initializer_item(element_size, identity, remaining);
    }
  }
  if (start == -1 && remaining == -1) {
    if (identity == Identity::IdArray) input::report_error("need array size");
    expr::store_literal(0, 2);
    element_size = 2;
  }
  codegen::dump_literals(expr::literal_bytes(), element_size);
  if (remaining > 0) codegen::define_storage(element_size, remaining);
}

// A string literal or a constant expression; a string counts its bytes, a
// constant one element, and an item that is not constant counts nothing.
void initializer_item(int element_size, Identity identity, std::int16_t& remaining) {
  const std::int16_t before = expr::state.literal_size;
  std::int16_t offset = 0;
  if (expr::parse_string(offset)) {
    if (identity == Identity::IdVariable || element_size != 1) {
      input::report_error("must assign to char pointer or char array");
    }
    remaining = sub16(remaining, expr::state.literal_size - before);
    if (identity == Identity::IdPointer) codegen::pointer_self_word();
    return;
  }
  std::int16_t value = 0;
  if (expr::constant_expression(value) == DataType::TyNone) return;
  if (identity == Identity::IdPointer) input::report_error("cannot assign to pointer");
  expr::store_literal(value, element_size);
  remaining = sub16(remaining, 1);
}

}  // namespace mivo::decl
