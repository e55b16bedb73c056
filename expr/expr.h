// The expression compiler: precedence levels, the value descriptor, calls,
// constants, the literal pool, operand typing and constant folding.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "symbols/symbols.h"

namespace mivo::expr {

// The per-function pool of string literals (also used for the initial
// values of one global declarator).
inline constexpr int kLiteralPoolBytes = 3500;

// The state of the expression compiler, defined once; reset() is
// `state = {}`. Nothing else lasts beyond one expression.
struct ExprState {
  std::array<std::uint8_t, kLiteralPoolBytes> literal_pool{};
  std::int16_t literal_size = 0;  // bytes in use
};
extern ExprState state;
// The bytes in use, for the data lines that write the pool out.
[[nodiscard]] std::span<const std::uint8_t> literal_bytes();

// Appends the low size bytes of value; ends the run on overflow.
void store_literal(std::int16_t value, int size);
// A string literal at the cursor goes into the pool with its zero byte.
bool parse_string(std::int16_t& offset);

// Compiles one expression without commas and leaves its value in AX; delivers
// its constant type (TyNone when not constant) and value. Opens no staging region.
symbols::DataType parse_expression(std::int16_t& value);
// Compiles and discards an expression; reports "must be constant expression"
// and returns TyNone when it is not constant.
symbols::DataType constant_expression(std::int16_t& value);
// Comma-separated expressions, each staged and flushed on its own.
void compile_expression(bool value_used);
// A condition with its jump to false_label when it is false.
void compile_condition(std::int16_t false_label, bool parenthesised);

// The start-up state: `state = {}`.
void reset();

}  // namespace mivo::expr
