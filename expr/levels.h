// Internal interface of the expression compiler: the value descriptor that
// travels between the precedence levels, and the operations the .cpp files of
// this folder share.
//
// Register discipline of the generated code: after a level returns false the
// value of the sub-expression is in AX, unless the descriptor is constant (then
// AX is not to be relied on; whatever was issued for it is dropped by the
// enclosing parse_level and the constant is loaded again where a register
// needs it). After a level returns true (an lvalue) nothing has been loaded for
// a direct lvalue, and AX holds the object's address for an indirect one. A
// two-operand PCode finds its left operand in BX and its right one in AX.
#pragma once

#include <cstdint>

#include "codegen/codegen.h"
#include "symbols/symbols.h"

namespace mivo::expr {

using symbols::DataType;
using symbols::SymbolRef;

// What the compiler knows about the sub-expression just compiled. One record
// per pending sub-expression, always a local of the operation that owns it.
//
// | field          | meaning                                                     |
// |----------------|-------------------------------------------------------------|
// | symbol         | the entry of the object or function the primary names;      |
// |                | after arithmetic the entry whose type decides signedness    |
// |                | (for a pointer result: the entry giving the element type);  |
// |                | kNoSymbol for call results, constants, strings              |
// | indirect_type  | for an indirect lvalue (its address in AX: locals, unary *, |
// |                | subscripts) the type of the object; TyUInt for a local      |
// |                | pointer itself; TyNone for a global reached by name and for |
// |                | values that are no lvalue                                   |
// | pointer_type   | for an address (array name, pointer, &x, pointer            |
// |                | arithmetic) the type of the elements; TyNone otherwise      |
// | constant_type  | TyInt or TyUInt when the value is known at compile time;    |
// |                | TyNone otherwise: the descriptor is constant exactly when   |
// |                | this is not TyNone                                          |
// | constant_value | the constant's value; after unary * it is 1, the marker     |
// |                | that a following call finds the function address in AX      |
// | last_op        | the last binary PCode issued for this value (NONE if none); |
// |                | folded operations leave it alone                            |
// | zero_mark      | staging position where the code comparing this value with   |
// |                | a constant zero begins; kNoPos when there is none           |
struct ValueDescriptor {
  SymbolRef symbol = symbols::kNoSymbol;
  DataType indirect_type = DataType::TyNone;
  DataType pointer_type = DataType::TyNone;
  DataType constant_type = DataType::TyNone;
  std::int16_t constant_value = 0;
  codegen::PCode last_op = codegen::PCode::NONE;
  codegen::StagePos zero_mark = codegen::kNoPos;

  [[nodiscard]] bool is_constant() const { return constant_type != DataType::TyNone; }
  // The value is no longer known at compile time.
  void drop_constant() {
    constant_type = DataType::TyNone;
    constant_value = 0;
  }
};

// The pair saved from the left side of an assignment before its right side
// is compiled (the right side may reuse and change the left descriptor).
struct StoreTarget {
  SymbolRef symbol;
  DataType indirect_type;
};

// A precedence level: compiles one operand of its level; returns the lvalue
// flag (true when the object's value has not been fetched yet).
using Level = bool (*)(ValueDescriptor&);

// The type recorded for a symbol, TyNone for kNoSymbol.
[[nodiscard]] DataType symbol_type(SymbolRef s);
// The identity recorded for a symbol, IdLabel for kNoSymbol.
[[nodiscard]] symbols::Identity symbol_identity(SymbolRef s);
// Element size of a type in bytes (0 for TyNone).
[[nodiscard]] inline int type_size(DataType t) {
  return symbols::element_size(t);
}

// Levels and their machinery (levels.cpp).
bool parse_level(Level level, ValueDescriptor& d);
bool parse_assignment(ValueDescriptor& d);
bool parse_conditional(ValueDescriptor& d);
bool parse_logical_or(ValueDescriptor& d);
bool parse_logical_and(ValueDescriptor& d);
bool parse_bit_or(ValueDescriptor& d);
bool parse_bit_xor(ValueDescriptor& d);
bool parse_bit_and(ValueDescriptor& d);
bool parse_equality(ValueDescriptor& d);
bool parse_relational(ValueDescriptor& d);
bool parse_shift(ValueDescriptor& d);
bool parse_additive(ValueDescriptor& d);
bool parse_multiplicative(ValueDescriptor& d);
void fetch(const ValueDescriptor& d);
void store(const StoreTarget& target);
void load_and_jump(bool lvalue, codegen::PCode jump, std::int16_t label, const ValueDescriptor& d);
// Sets the staging write position back to pos, dropping what follows it.
void drop_back(codegen::StagePos pos);

// Unary, postfix and primary levels (unary.cpp, postfix.cpp).
bool parse_unary(ValueDescriptor& d);
bool parse_postfix(ValueDescriptor& d);
bool parse_primary(ValueDescriptor& d);
void step_lvalue(codegen::PCode first, ValueDescriptor& d, codegen::PCode undo);
void report_invalid_expression();

// Calls (call.cpp); callee kNoSymbol calls through the address in AX.
void compile_call(SymbolRef callee);

// Constants (constants.cpp).
bool parse_constant(ValueDescriptor& d);
DataType parse_number(std::int16_t& value);
DataType parse_char_constant(std::int16_t& value);
std::int16_t literal_char();

// Binary operations (binary.cpp).
void apply_binary(codegen::PCode op, codegen::PCode uop, Level right_level, ValueDescriptor& left,
                  ValueDescriptor& right);
[[nodiscard]] bool is_unsigned_value(const ValueDescriptor& d);
[[nodiscard]] int needs_scaling(codegen::PCode op, const ValueDescriptor& p,
                                const ValueDescriptor& q);
// The 8086 result of left op right; false (result 0) for the divisions and
// remainders that trap on the processor, which are left to run time.
[[nodiscard]] bool fold_constant(std::int16_t left, codegen::PCode op, std::int16_t right,
                                 std::int16_t& result);

}  // namespace mivo::expr
