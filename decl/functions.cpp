// Function definitions: header, parameter list, old-style argument
// declarations, body and literal pool; and the declarator shared with locals.
#include "codegen/codegen.h"
#include "decl/decl.h"
#include "decl/decl_internal.h"
#include "expr/expr.h"
#include "input/input.h"
#include "output/output.h"
#include "platform/platform.h"
#include "stmt/stmt.h"

namespace mivo::decl {

using symbols::DataType;
using symbols::Identity;
using symbols::Storage;
using symbols::SymbolRef;

// The state of the declarations, defined once; reset() is `state = {}`.
struct DeclState {
  // Twice the number of parameter names read; counts down as they are typed.
  std::int16_t arg_bytes = 0;
  // arg_bytes + 2 after the parameter list: the base of the argument offsets.
  std::int16_t arg_top = 0;
};

namespace {
DeclState state;
auto& arg_bytes = state.arg_bytes;
auto& arg_top = state.arg_top;

// A declaration of an int function (`extern f();`, `int f();`) that is
// waiting for its definition.
bool declared_not_defined(SymbolRef entry) {
  if (symbols::identity(entry) != Identity::IdFunction ||
      symbols::data_type(entry) != DataType::TyInt) {
    return false;
  }
  const Storage st = symbols::storage(entry);
  return st == Storage::StExtern || (st == Storage::StGlobal && symbols::size(entry) != 0);
}

// Enters the function's name, or takes over an entry made by a call or by a
// declaration (the size 0 marks it defined).
void enter_function_name() {
  const SymbolRef entry = symbols::find_global(input::state.name_buffer);
  if (entry == symbols::kNoSymbol) {
    symbols::add_symbol(input::state.name_buffer, Identity::IdFunction, DataType::TyInt, 0, 0,
                        symbols::Table::Global, Storage::StGlobal);
  } else if (symbols::storage(entry) == Storage::StImplicit) {
    symbols::set_storage(entry, Storage::StGlobal);
  } else if (declared_not_defined(entry)) {
    symbols::set_storage(entry, Storage::StGlobal);
    symbols::set_size(entry, 0);
  } else {
    input::report_already_defined();
    // A function declared with a type keyword keeps its element size until
    // it is defined; the trailer declares such entries external, so the
    // definition marks it defined.
    if (symbols::identity(entry) == Identity::IdFunction &&
        symbols::storage(entry) == Storage::StGlobal && symbols::size(entry) != 0) {
      symbols::set_size(entry, 0);
    }
  }
}

// The parenthesised parameter names; each gets its list offset for now.
void read_parameter_list() {
  arg_bytes = 0;
  if (!input::match_text("(")) input::report_error("no open paren");
  while (!input::match_text(")")) {
    if (input::scan_name(input::state.name_buffer)) {
      if (symbols::find_local(input::state.name_buffer) != symbols::kNoSymbol) {
        input::report_already_defined();
      } else {
        symbols::add_symbol(input::state.name_buffer, Identity::IdLabel, DataType::TyNone, 0,
                            arg_bytes, symbols::Table::Local, Storage::StAuto);
        arg_bytes = add16(arg_bytes, 2);
      }
    } else {
      input::report_error("illegal argument name");
      input::skip_junk();
    }
    input::skip_blanks();
    if (input::state.line.cur_char != ')' && !input::match_text(","))
      input::report_error("no comma");
    if (input::at_statement_end()) break;
  }
}

// One declaration per type keyword until every parameter slot is used.
void read_argument_declarations() {
  while (arg_bytes != 0) {
    DataType type;
    if (!symbols::match_type(type)) {
      input::report_error("wrong number of arguments");
      return;
    }
    declare_arguments(type);
    input::require_semicolon();
  }
}

}  // namespace

// One function definition, from its name to its literal pool.
void define_function() {
  expr::state.literal_size = 0;
  stmt::reset_function_state();
  codegen::state.literal_label = symbols::new_label();
  symbols::reset_locals();
  input::match_word("void");
  if (output::options.monitor_option)
    input::show_line(input::state.line.current_line, platform::kStderr);
  if (!input::scan_name(input::state.name_buffer)) {
    input::report_error("illegal function or declaration");
    input::state.error_shown = false;
    input::discard_line();
    return;
  }
  enter_function_name();
  codegen::declare_public(input::state.name_buffer, Identity::IdFunction);
  read_parameter_list();
  codegen::start_function_level();
  arg_top = add16(arg_bytes, 2);
  read_argument_declarations();
  codegen::emit(codegen::PCode::ENTER, 0);
  stmt::compile_statement();
  if (!stmt::left_function()) codegen::emit(codegen::PCode::LEAVE, 0);
  if (expr::state.literal_size != 0) {
    codegen::set_segment(codegen::Segment::SegData);
    codegen::emit(codegen::PCode::LABEL_REF, codegen::state.literal_label);
    codegen::dump_literals(expr::literal_bytes(), 1);
  }
}

// The declarators of one argument declaration; each uses up one parameter
// slot, whether or not it names a parameter.
void declare_arguments(DataType type) {
  for (;;) {
    if (arg_bytes == 0) return;
    Identity identity;
    std::int16_t size;
    if (parse_declarator(type, Identity::IdPointer, identity, size)) {
      const SymbolRef entry = symbols::find_local(input::state.name_buffer);
      if (entry == symbols::kNoSymbol) {
        input::report_error("not an argument");
      } else if (symbols::identity(entry) != Identity::IdLabel) {
        // Typed already: the first declaration keeps its type and offset.
        input::report_already_defined();
      } else {
        symbols::set_identity(entry, identity);
        symbols::set_size(entry, size);
        symbols::set_data_type(entry, type);
        symbols::set_offset(entry, sub16(arg_top, symbols::offset(entry)));
      }
    }
    arg_bytes = sub16(arg_bytes, 2);
    if (input::at_statement_end()) return;
    if (!input::match_text(",")) input::report_error("no comma");
  }
}

// name, *name, name[n], name[] and (*name)(); arrays get array_identity.
bool parse_declarator(DataType type, Identity array_identity, Identity& identity,
                      std::int16_t& size) {
  const bool parenthesised = input::match_text("(");
  if (input::match_text("*")) {
    identity = Identity::IdPointer;
    size = 2;
  } else {
    identity = Identity::IdVariable;
    size = static_cast<std::int16_t>(symbols::element_size(type));
  }
  const bool named = input::scan_name(input::state.name_buffer);
  if (!named) input::report_illegal_symbol();
  if (parenthesised) input::match_text(")");
  if (input::match_text("(")) {
    if (!parenthesised || identity != Identity::IdPointer) input::report_error("try (*...)()");
    input::require_token(")");
    identity = Identity::IdPointer;
    size = 2;
  } else if (identity == Identity::IdVariable && input::match_text("[")) {
    identity = array_identity;
    size = mul16(size, array_size());
    if (size == 0) {
      if (array_identity == Identity::IdArray) input::report_error("need array size");
      size = 2;
    }
  }
  return named;
}

void reset() {
  state = {};
}

}  // namespace mivo::decl
