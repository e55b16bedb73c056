// Subscripts, calls and the primaries: parentheses, names, constants and
// strings.
#include "expr/expr_internal.h"
#include "input/input.h"

namespace mivo::expr {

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
  if (d.is_address()) {
    if (lvalue) {
      fetch(d);
    }
  } else {
    input::report_error("can't subscript");
  }
  StagePos before = codegen::kNoPos;
  StagePos start = codegen::kNoPos;
  codegen::stage_begin(before, start);
  // The base address in AX is the left operand: it ends in BX.
  ValueDescriptor base;
  ValueDescriptor index;
  apply_binary(PCode::NONE, PCode::NONE, parse_assignment, base, index);
  input::require_token("]");
  index_element(s, index, before, d);
  return true;
}

// After "(": calls the function s by name, or through the address in AX.
void compile_postfix_call(SymbolRef s, bool lvalue, ValueDescriptor& d) {
  const bool by_name = s != symbols::kNoSymbol && symbols::identity(s) == Identity::IdFunction;
  if (!by_name) {
    load_call_address(s, lvalue, d);
  }
  compile_call(by_name ? s : symbols::kNoSymbol);
  describe_call_result(d);
}

// A local name other than a label.
bool primary_local(SymbolRef s, ValueDescriptor& d) {
  if (symbols::identity(s) == Identity::IdLabel) {
    report_invalid_expression();
    return false;
  }
  return describe_local(s, d);
}

}  // namespace

// A primary followed by any number of subscripts and calls.
bool parse_postfix(ValueDescriptor& d) {
  bool lvalue = parse_primary(d);
  const SymbolRef s = d.symbol;
  input::skip_blanks();
  if (input::state.line.cur_char == '[' || input::state.line.cur_char == '(') {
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
    load_function_address(d);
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
  input::NameKey key;
  if (input::scan_name(name, key)) {
    SymbolRef s = symbols::find_local(key);
    if (s != symbols::kNoSymbol) {
      return primary_local(s, d);
    }
    s = symbols::find_global(key);
    if (s != symbols::kNoSymbol) {
      return describe_global(s, d);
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
