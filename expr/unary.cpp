// The prefix operators, the postfix increment and decrement, and sizeof.
#include "expr/expr_internal.h"
#include "input/input.h"

namespace mivo::expr {

using codegen::emit;
using codegen::PCode;
using symbols::Identity;

namespace {

// "~", "!" and "-": the operand is loaded and changed in AX; a constant
// operand stays a constant with the changed value (its code is dropped by
// the enclosing level).
void apply_prefix(PCode op, ValueDescriptor& d) {
  if (parse_unary(d)) {
    fetch(d);
  }
  apply_prefix_op(op, d);
}

// "*": the value is the address of an object of the symbol's type.
bool apply_indirection(ValueDescriptor& d) {
  dereference(parse_unary(d), d);
  return true;
}

// "&": the address of an lvalue.
bool apply_address(ValueDescriptor& d) {
  if (!parse_unary(d)) {
    input::report_error("illegal address");
    return false;
  }
  take_address(d);
  return false;
}

// The size in bytes named after sizeof: a type or the name of an object.
std::int16_t size_operand() {
  DataType type = DataType::TyNone;
  if (symbols::match_type(type)) {
    return static_cast<std::int16_t>(input::match_text("*") ? 2 : type_size(type));
  }
  char name[input::kNameBytes];
  input::NameKey key;
  SymbolRef s = symbols::kNoSymbol;
  if (input::scan_name(name, key)) {
    s = symbols::find_local(key);
    if (s == symbols::kNoSymbol) {
      s = symbols::find_global(key);
    }
  }
  const Identity id = symbol_identity(s);
  if (s == symbols::kNoSymbol || id == Identity::IdFunction || id == Identity::IdLabel) {
    input::report_error("must be object or type");
    return 0;
  }
  return symbols::size(s);
}

// sizeof: a constant, unsigned when the object is 32768 bytes or more.
bool apply_sizeof(ValueDescriptor& d) {
  const bool parenthesised = input::match_text("(");
  const std::int16_t size = size_operand();
  if (parenthesised) {
    input::require_token(")");
  }
  d.constant_type =
      static_cast<std::uint16_t>(size) >= 0x8000u ? DataType::TyUInt : DataType::TyInt;
  d.constant_value = size;
  d.symbol = symbols::kNoSymbol;
  d.indirect_type = DataType::TyNone;
  d.pointer_type = DataType::TyNone;
  d.last_op = PCode::NONE;
  d.zero_mark = codegen::kNoPos;
  return false;
}

// Prefix "++" or "--": the operand must be an lvalue.
bool apply_prefix_step(PCode first, ValueDescriptor& d) {
  if (!parse_unary(d)) {
    input::report_must_be_lvalue();
    return false;
  }
  step_lvalue(first, d, PCode::NONE);
  return false;
}

// Postfix "++" or "--" after an operand; the old value stays in AX.
bool apply_postfix_step(bool lvalue, PCode first, PCode undo, ValueDescriptor& d) {
  if (!lvalue) {
    input::report_must_be_lvalue();
    return false;
  }
  step_lvalue(first, d, undo);
  return false;
}

}  // namespace

// The character at the cursor once blanks are skipped, for the tests that
// follow: each of them can match only at its literal's first character.
// 0 at the line's end (the end of input), where every test skips blanks
// itself before it fails or reads on, as it would alone.
[[nodiscard]] char first_at_cursor() {
  const input::LineBuffer& line = input::state.line;
  return line.cur_char > 32 ? line.current_line[line.cursor] : 0;
}

// The prefix operators "++", "--", "~", "!", "-", "*", sizeof and "&", tried
// in this order; otherwise a postfix expression with an optional "++"/"--".
// The blanks before the first test are skipped once; a test whose literal
// begins with another character is passed over. Every nesting of
// expressions comes through here: the stack depth is checked here.
bool parse_unary(ValueDescriptor& d) {
  input::check_free_memory();
  input::skip_blanks();
  const char c = first_at_cursor();
  // At the line's end "++" fails, the blanks before it being skipped.
  if (c == '+' && input::match_text("++")) {
    return apply_prefix_step(PCode::INC_A_N, d);
  }
  if ((c == 0 || c == '-') && input::match_text("--")) {
    return apply_prefix_step(PCode::DEC_A_N, d);
  }
  if ((c == 0 || c == '~') && input::match_text("~")) {
    apply_prefix(PCode::NOT_A, d);
    return false;
  }
  if ((c == 0 || c == '!') && input::match_text("!")) {
    apply_prefix(PCode::LNOT_A, d);
    return false;
  }
  if ((c == 0 || c == '-') && input::match_text("-")) {
    apply_prefix(PCode::NEG_A, d);
    return false;
  }
  if ((c == 0 || c == '*') && input::match_text("*")) {
    return apply_indirection(d);
  }
  if ((c == 0 || c == 's') && input::match_word("sizeof")) {
    return apply_sizeof(d);
  }
  if ((c == 0 || c == '&') && input::match_text("&")) {
    return apply_address(d);
  }
  const bool lvalue = parse_postfix(d);
  input::skip_blanks();
  const char after = first_at_cursor();
  if (after == '+' && input::match_text("++")) {
    return apply_postfix_step(lvalue, PCode::INC_A_N, PCode::DEC_A_N, d);
  }
  if ((after == 0 || after == '-') && input::match_text("--")) {
    return apply_postfix_step(lvalue, PCode::DEC_A_N, PCode::INC_A_N, d);
  }
  return lvalue;
}

// A primary that cannot be compiled: the expression gets the value 0 and one
// token is skipped.
void report_invalid_expression() {
  input::report_error("invalid expression");
  emit(PCode::LDW_A_I, 0);
  input::skip_junk();
}

}  // namespace mivo::expr
