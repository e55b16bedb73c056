// Subscripts, calls and the primaries: parentheses, names, constants and
// strings.
#include "expr/levels.h"
#include "input/input.h"

namespace mivo::expr {

using codegen::emit;
using codegen::PCode;
using codegen::StagePos;
using symbols::Identity;

namespace {

// After "[": base address in AX, index added in elements of the type of s.
// Returns the lvalue flag of the element (false when nothing can be indexed).
bool compile_subscript(SymbolRef s, bool lvalue, ValueDescriptor& d) {
  if (s == symbols::kNoSymbol) {
    input::report_error("can't subscript");
    input::skip_junk();
    input::require_token("]");
    return false;
  }
  if (d.pointer_type != DataType::TyNone) {
    if (lvalue) {
      fetch(d);
    }
  } else {
    input::report_error("can't subscript");
  }
  StagePos before = codegen::kNoPos;
  StagePos start = codegen::kNoPos;
  codegen::stage_begin(before, start);
  ValueDescriptor index;
  apply_binary(PCode::NONE, PCode::NONE, parse_assignment, index, index);
  input::require_token("]");
  const bool words = type_size(symbol_type(s)) == 2;
  if (index.is_constant()) {
    drop_back(before);
    if (index.constant_value != 0) {
      const auto k = static_cast<std::uint16_t>(index.constant_value);
      emit(PCode::LDW_B_I, static_cast<std::int16_t>(words ? k << 1 : k));
      emit(PCode::ADD_AB);
    }
  } else {
    if (words) {
      emit(PCode::DBL_A);
    }
    emit(PCode::ADD_AB);
  }
  d.pointer_type = DataType::TyNone;
  d.indirect_type = symbol_type(s);
  return true;
}

// After "(": calls the function s by name, or through the address in AX.
void compile_postfix_call(SymbolRef s, bool lvalue, ValueDescriptor& d) {
  if (s == symbols::kNoSymbol) {
    compile_call(symbols::kNoSymbol);
  } else if (symbols::identity(s) != Identity::IdFunction) {
    if (lvalue && d.constant_value == 0) {
      fetch(d);
    }
    compile_call(symbols::kNoSymbol);
  } else {
    compile_call(s);
  }
  d.drop_constant();
  d.symbol = symbols::kNoSymbol;
  // Every function returns an int: the result of a call through a pointer
  // variable is no address, so arithmetic on it must not scale.
  d.pointer_type = DataType::TyNone;
  d.indirect_type = DataType::TyNone;
}

// A local name: every local is reached through its address from BP.
bool primary_local(SymbolRef s, ValueDescriptor& d) {
  const Identity id = symbols::identity(s);
  if (id == Identity::IdLabel) {
    report_invalid_expression();
    return false;
  }
  emit(PCode::ADDR_A_S, symbols::offset(s));
  d.symbol = s;
  d.indirect_type = symbols::data_type(s);
  if (id == Identity::IdArray) {
    d.pointer_type = symbols::data_type(s);
    return false;
  }
  if (id == Identity::IdPointer) {
    d.indirect_type = DataType::TyUInt;
    d.pointer_type = symbols::data_type(s);
  }
  return true;
}

// A global name: variables and pointers are direct lvalues, arrays give
// their address, a function is completed by parse_postfix.
bool primary_global(SymbolRef s, ValueDescriptor& d) {
  d.symbol = s;
  switch (symbols::identity(s)) {
    case Identity::IdFunction:
      return false;
    case Identity::IdArray:
      emit(PCode::ADDR_A_M, s);
      d.pointer_type = symbols::data_type(s);
      return false;
    case Identity::IdPointer:
      d.pointer_type = symbols::data_type(s);
      return true;
    default:
      return true;
  }
}

}  // namespace

// A primary followed by any number of subscripts and calls.
bool parse_postfix(ValueDescriptor& d) {
  bool lvalue = parse_primary(d);
  const SymbolRef s = d.symbol;
  input::skip_blanks();
  if (input::line.cur_char == '[' || input::line.cur_char == '(') {
    for (;;) {
      if (input::match_text("[")) {
        lvalue = compile_subscript(s, lvalue, d);
        if (s == symbols::kNoSymbol) {
          return false;
        }
      } else if (input::match_text("(")) {
        compile_postfix_call(s, lvalue, d);
        lvalue = false;
      } else {
        return lvalue;
      }
      // The value is no longer that of a comparison with zero in the
      // parentheses before: a condition must not drop this code.
      d.zero_mark = codegen::kNoPos;
    }
  }
  if (symbol_identity(s) == Identity::IdFunction) {
    emit(PCode::ADDR_A_M, s);
    d.symbol = symbols::kNoSymbol;
    return false;
  }
  return lvalue;
}

// Parentheses, a name, or a constant or string.
bool parse_primary(ValueDescriptor& d) {
  if (input::match_text("(")) {
    bool lvalue = parse_assignment(d);
    bool list = false;
    while (input::match_text(",")) {
      list = true;
      lvalue = parse_assignment(d);
    }
    input::require_token(")");
    if (list && d.is_constant()) {
      // A list keeps the effects of its earlier elements: it is never a
      // constant (parse_assignment has loaded the last value into AX).
      d.drop_constant();
    }
    return lvalue;
  }
  d = ValueDescriptor{};
  char name[input::kNameBytes];
  if (input::scan_name(name)) {
    SymbolRef s = symbols::find_local(name);
    if (s != symbols::kNoSymbol) {
      return primary_local(s, d);
    }
    s = symbols::find_global(name);
    if (s != symbols::kNoSymbol) {
      return primary_global(s, d);
    }
    d.symbol = symbols::add_symbol(name, Identity::IdFunction, DataType::TyInt, 0, 0,
                                   symbols::Table::Global, symbols::Storage::StImplicit);
    return false;
  }
  if (parse_constant(d)) {
    return false;
  }
  report_invalid_expression();
  return false;
}

}  // namespace mivo::expr
