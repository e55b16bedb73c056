// The operand layer of the expression compiler: the value descriptor that
// travels between the precedence levels, and every operation that turns one
// into code (operand.cpp). The levels are thin parsers over it (expr_internal.h).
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
// per pending sub-expression, always a local of the operation that owns it;
// parse_primary starts every primary from the all-empty record.
//
// The fields, by case (- is the empty value: kNoSymbol, TyNone, 0, NONE or
// kNoPos; lv is the lvalue flag the level returns; AX what the code leaves):
//
// | case            | symbol       | indirect_type | pointer_type | constant | lv | AX      |
// |-----------------|--------------|---------------|--------------|----------|----|---------|
// | constant        | - (a folded  | -             | -            | type and | no | nothing |
// |                 | operand's)   |               |              | value    |    |         |
// | global variable | its entry    | -             | element type | -        | yes| nothing |
// |                 |              |               | if a pointer |          |    |         |
// | local variable  | its entry    | its type;     | element type | -        | yes| address |
// |                 |              | TyUInt for a  | if a pointer |          |    |         |
// |                 |              | pointer       |              |          |    |         |
// | *e, e[i]        | the pointer  | object type   | -            | - (*e:   | yes| address |
// |                 | or array     | (TyInt when   |              | value 1, |    |         |
// |                 |              | no symbol)    |              | see      |    |         |
// |                 |              |               |              | below)   |    |         |
// | array name      | its entry    | - (global) or | element type | -        | no | address |
// |                 |              | its type      |              |          |    |         |
// |                 |              | (local)       |              |          |    |         |
// | string          | -            | -             | -            | -        | no | address |
// | value in AX     | entry giving | -             | element type | -        | no | value   |
// | (arithmetic,    | signedness   |               | of a pointer |          |    |         |
// | a fetched one)  | (or element) |               | result       |          |    |         |
// | call result     | -            | -             | -            | -        | no | result  |
// | function name   | its entry    | -             | -            | -        | no | nothing |
// | (before "(")    |              |               |              |          |    |         |
// | function        | -            | -             | -            | -        | no | address |
// | address         |              |               |              |          |    |         |
//
// last_op is the last binary PCode issued for the value (folded operations
// leave it alone); zero_mark is the staging position where the code comparing
// the value with a constant zero begins, kNoPos when there is none.
//
// constant_value is overloaded on a descriptor that is not constant: nonzero
// there means a following call finds its function address in AX already
// (address_in_ax). Unary * sets it (mark_address_in_ax); ~ and ! applied to a
// value that is not constant leave their folded value there too, with the
// same effect on a following call.
struct ValueDescriptor {
  SymbolRef symbol = symbols::kNoSymbol;
  DataType indirect_type = DataType::TyNone;
  DataType pointer_type = DataType::TyNone;
  DataType constant_type = DataType::TyNone;
  std::int16_t constant_value = 0;
  codegen::PCode last_op = codegen::PCode::NONE;
  codegen::StagePos zero_mark = codegen::kNoPos;

  [[nodiscard]] bool is_constant() const { return constant_type != DataType::TyNone; }
  // An lvalue whose address is in AX, or a local array.
  [[nodiscard]] bool is_indirect() const { return indirect_type != DataType::TyNone; }
  // The value is an address of elements of pointer_type.
  [[nodiscard]] bool is_address() const { return pointer_type != DataType::TyNone; }
  [[nodiscard]] bool has_zero_mark() const { return zero_mark != codegen::kNoPos; }
  // A call after this lvalue needs no fetch of the function address.
  [[nodiscard]] bool address_in_ax() const { return constant_value != 0; }
  void mark_address_in_ax() { constant_value = 1; }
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

// Queries.
// The type recorded for a symbol, TyNone for kNoSymbol.
[[nodiscard]] DataType symbol_type(SymbolRef s);
// The identity recorded for a symbol, IdLabel for kNoSymbol.
[[nodiscard]] symbols::Identity symbol_identity(SymbolRef s);
// Element size of a type in bytes (0 for TyNone).
[[nodiscard]] inline int type_size(DataType t) {
  return symbols::element_size(t);
}
// Addresses, unsigned constants and values of an unsigned symbol are unsigned.
[[nodiscard]] bool is_unsigned_value(const ValueDescriptor& d);
// 1 when the integer q added to or subtracted from p must be doubled (p
// points to ints), else 0.
[[nodiscard]] int needs_scaling(codegen::PCode op, const ValueDescriptor& p,
                                const ValueDescriptor& q);

// Staging.
// Sets the staging write position back to pos, dropping what follows it.
void drop_back(codegen::StagePos pos);

// Loading, storing and testing.
void fetch(const ValueDescriptor& d);
void store(const StoreTarget& target);
// Brings an operand into AX: the fetch of an lvalue or the load of a
// constant; any other value is there already.
void load_value(bool lvalue, const ValueDescriptor& d);
void load_and_jump(bool lvalue, codegen::PCode jump, std::int16_t label, const ValueDescriptor& d);
// The left side of a compound assignment through an address: the address
// is saved and the old value fetched; restore_target_address brings the
// address back into BX for the store.
void save_target_address(const ValueDescriptor& d);
void restore_target_address();
// The end of "||" or "&&": jump_value when a jump to taken was made,
// fall_value otherwise; the result is a plain value in AX.
void issue_logical_result(std::int16_t taken, std::int16_t jump_value, std::int16_t fall_value,
                          ValueDescriptor& d);
// The end of a condition that is not constant: the jump to false_label when
// it is false, shortened when the value was compared with zero.
void jump_when_false(const ValueDescriptor& d, std::int16_t false_label);

// Primaries.
// A local (not a label): its address from BP; returns the lvalue flag.
bool describe_local(SymbolRef s, ValueDescriptor& d);
// A global: variables and pointers are direct lvalues, arrays give their
// address, a function waits for parse_postfix.
bool describe_global(SymbolRef s, ValueDescriptor& d);
// A function name not called: its address in AX.
void load_function_address(ValueDescriptor& d);
// A number or character constant: loaded, to be dropped again by the
// enclosing level unless a consumer needs it.
void load_constant(const ValueDescriptor& d);
// A string: its address in the current function's literal pool.
void load_literal_address(std::int16_t offset);

// Addresses, subscripts and indirection.
// "&" applied to the lvalue d.
void take_address(ValueDescriptor& d);
// "*" applied to the value d: an indirect lvalue of the symbol's type.
void dereference(bool lvalue, ValueDescriptor& d);
// After the index: the element of the type of s at base plus index; the
// index's code since before is replaced when it is a constant.
void index_element(SymbolRef s, const ValueDescriptor& index, codegen::StagePos before,
                   ValueDescriptor& d);
// ++ and -- on an lvalue; undo (postfix forms) restores the old value.
void step_lvalue(codegen::PCode first, ValueDescriptor& d, codegen::PCode undo);
// "~", "!" or "-" on the value in AX; a constant stays one with the new value.
void apply_prefix_op(codegen::PCode op, ValueDescriptor& d);

// The call protocol: arguments pushed left to right as words, the count in
// CL, the caller removes them, the result in AX.
// Before a call through a pointer: its address in AX unless it is there.
void load_call_address(SymbolRef s, bool lvalue, const ValueDescriptor& d);
// Around each argument's expression.
void begin_argument(bool by_name);
void end_argument(bool by_name);
// The call of callee (kNoSymbol: through the address in AX) with count
// bytes of arguments, and their removal.
void issue_call(SymbolRef callee, std::int16_t count);
// The descriptor of a call's result: a plain int in AX.
void describe_call_result(ValueDescriptor& d);

// The steps of a binary operation (apply_binary parses the right operand
// between them).
// Before the right operand: a left operand in AX (not a constant) is
// pushed; returns whether it was.
[[nodiscard]] bool save_left(ValueDescriptor& left);
// After it: the left operand in BX and the right one in AX, scaled for
// pointer arithmetic. start is where the operation's code begins.
void arrange_operands(codegen::PCode op, bool pushed, codegen::StagePos start,
                      ValueDescriptor& left, const ValueDescriptor& right);
// Issues or folds the operation (uop when either operand is unsigned) and
// makes left describe the result; before is where the operation's code
// begins.
void combine(codegen::PCode op, codegen::PCode uop, codegen::StagePos before, ValueDescriptor& left,
             const ValueDescriptor& right);
// The 8086 result of left op right; false (result 0) for the divisions and
// remainders that trap on the processor, which are left to run time.
[[nodiscard]] bool fold_constant(std::int16_t left, codegen::PCode op, std::int16_t right,
                                 std::int16_t& result);

}  // namespace mivo::expr
