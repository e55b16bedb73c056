// The literal pool: string literals of the current function and the initial
// values of one global declarator.
#include "expr/expr.h"
#include "expr/expr_internal.h"
#include "input/input.h"

namespace mivo::expr {

namespace {

// A store may bring the pool at most to this many bytes; the zero byte that
// ends a string may take the remaining ones.
constexpr int kStoreLimit = kLiteralPoolBytes - 2;

[[noreturn]] void report_overflow() {
  input::report_fatal("literal queue overflow");
}

}  // namespace

ExprState state;

void store_literal(std::int16_t value, int size) {
  if (state.literal_size + size > kStoreLimit) {
    report_overflow();
  }
  auto v = static_cast<std::uint16_t>(value);
  for (int i = 0; i < size; ++i) {
    state.literal_pool[static_cast<std::size_t>(state.literal_size + i)] =
        static_cast<std::uint8_t>(v & 0xFFu);
    v = static_cast<std::uint16_t>(v >> 8);
  }
  state.literal_size = symbols::add16(state.literal_size, size);
}

std::span<const std::uint8_t> literal_bytes() {
  const int used = state.literal_size < 0                   ? 0
                   : state.literal_size < kLiteralPoolBytes ? state.literal_size
                                                            : kLiteralPoolBytes;
  return {state.literal_pool.data(), static_cast<std::size_t>(used)};
}

bool parse_string(std::int16_t& offset) {
  if (!input::match_text("\"")) {
    return false;
  }
  offset = state.literal_size;
  while (input::state.line.cur_char != '"' && input::state.line.cur_char != 0) {
    store_literal(literal_char(), 1);
  }
  if (input::state.line.cur_char == '"') {
    (void)input::take_char();
  }
  if (state.literal_size >= kLiteralPoolBytes) {
    report_overflow();
  }
  state.literal_pool[static_cast<std::size_t>(state.literal_size)] = 0;
  state.literal_size = symbols::add16(state.literal_size, 1);
  return true;
}

void reset() {
  state = {};
}

}  // namespace mivo::expr
