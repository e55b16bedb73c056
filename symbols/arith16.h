// Wrapping 16-bit arithmetic: sizes, offsets, stack levels, label counts and
// operands are 16-bit values of the compiled program, so every computation on
// them in the compiler wraps as it would on the 8086.
#pragma once

#include <cstdint>

namespace mivo::symbols {

[[nodiscard]] constexpr std::int16_t add16(std::int16_t a, int b) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(a) + static_cast<std::uint16_t>(b));
}

[[nodiscard]] constexpr std::int16_t sub16(std::int16_t a, int b) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(a) - static_cast<std::uint16_t>(b));
}

[[nodiscard]] constexpr std::int16_t mul16(std::int16_t a, int b) {
  // Widened first: two uint16_t operands would be multiplied as (signed) int.
  return static_cast<std::int16_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(a)) *
                                   static_cast<std::uint16_t>(b));
}

// -32768 stays -32768.
[[nodiscard]] constexpr std::int16_t neg16(std::int16_t a) {
  return static_cast<std::int16_t>(0u - static_cast<std::uint16_t>(a));
}

static_assert(add16(32767, 1) == -32768 && sub16(-32768, 1) == 32767);
static_assert(mul16(256, 256) == 0 && mul16(-1, 3) == -3 && neg16(-32768) == -32768);

}  // namespace mivo::symbols
