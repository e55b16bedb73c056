// Internal interface of the expression compiler: the precedence levels, thin
// parsers over the operand layer (value.h), and the operations the .cpp files
// of this folder share.
#pragma once

#include <cstdint>

#include "expr/value.h"

namespace mivo::expr {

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

// Unary, postfix and primary levels (unary.cpp, postfix.cpp).
bool parse_unary(ValueDescriptor& d);
bool parse_postfix(ValueDescriptor& d);
bool parse_primary(ValueDescriptor& d);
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

}  // namespace mivo::expr
