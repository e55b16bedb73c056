// The peephole optimizer's rule encoding and its matcher, shared by the rule
// table (peephole_rules.h), the interpreter (peephole.cpp) and the unit tests.
//
// A rule is a sequence of 16-bit words: the pattern elements, a 0 word, then
// the action words. A pattern element is a PCode (1..106), one of the testing
// codes below, or a symbol guard (guard code << 8 | element index). An action
// word from 1 to 106 sets the current StagedOp's PCode; a larger word is a
// command, code << 8 | argument, the argument a signed 8-bit count or a PCode.
// A 0 word ends an action section: when a test fails, the words up to and
// including the next 0 are passed over; a 0 met while not skipping ends the
// rule. Unused words at the end of a rule are 0.
#pragma once

#include <array>
#include <cstdint>

#include "codegen/codegen.h"

namespace mivo::codegen {

// Pattern elements other than PCodes. Each one takes one position.
inline constexpr std::uint16_t ANY = 0xFF;          // any StagedOp
inline constexpr std::uint16_t POP_MATCH = 0xFE;    // the pop search finds the matching POP_B
inline constexpr std::uint16_t A_DEAD = 0xFD;       // AX is dead from here
inline constexpr std::uint16_t B_DEAD = 0xFC;       // BX is dead from here
inline constexpr std::uint16_t COMMUTATIVE = 0xFB;  // a StagedOp with FlCommutative

// Symbol guards: high byte the code, low byte the index of the pattern element
// whose StagedOp's operand is the symbol tested. They need no StagedOp at
// their own position.
inline constexpr std::uint8_t NOT_POINTER_SYM = 0xFA;   // symbol is not IdPointer
inline constexpr std::uint8_t NOT_FUNCTION_SYM = 0xF9;  // symbol is not IdFunction

// Action command codes (the high byte of a command word).
enum class Command : std::uint8_t {
  MOVE = 0x01,       // current position += g
  COPY_OP = 0x02,    // PCode := PCode at current + g
  COPY_ARG = 0x03,   // operand := operand at current + g
  ADD_ARG = 0x04,    // operand += operand at current + g
  NEG_ARG = 0x05,    // operand := -operand
  IF_ARG_EQ = 0x06,  // skip the section unless operand == g
  IF_ARG_LT = 0x07,  // skip the section unless operand < g (signed)
  SWAP_ARG = 0x08,   // exchange operand with the one at current + g
  SET_POP = 0x09,    // the remembered POP_B := PCode p with the current operand
  BYTE_ARG = 0x0A,   // operand := its low byte when outside -128..255
};

inline constexpr int kRuleWords = 16;
inline constexpr int kRuleCount = 48;
inline constexpr int kMaxPatternElements = 6;

struct PeepholeRule {
  std::array<std::uint16_t, kRuleWords> words;
};

// One word of a rule as written in the table; PCodes convert implicitly.
struct RuleWord {
  std::uint16_t bits;
  constexpr RuleWord(PCode p) : bits(static_cast<std::uint16_t>(p)) {}
  constexpr explicit RuleWord(std::uint16_t b) : bits(b) {}
};

[[nodiscard]] constexpr RuleWord command(Command c, int arg) {
  return RuleWord(
      static_cast<std::uint16_t>(static_cast<unsigned>(c) << 8 | static_cast<std::uint8_t>(arg)));
}

// Pattern-element and action helpers for writing the table.
namespace rule_words {
inline constexpr RuleWord end{std::uint16_t{0}};
inline constexpr RuleWord any{ANY};
inline constexpr RuleWord pop_match{POP_MATCH};
inline constexpr RuleWord a_dead{A_DEAD};
inline constexpr RuleWord b_dead{B_DEAD};
inline constexpr RuleWord commutative{COMMUTATIVE};
[[nodiscard]] constexpr RuleWord not_pointer_sym(int element) {
  return RuleWord(static_cast<std::uint16_t>(NOT_POINTER_SYM << 8 | element));
}
[[nodiscard]] constexpr RuleWord not_function_sym(int element) {
  return RuleWord(static_cast<std::uint16_t>(NOT_FUNCTION_SYM << 8 | element));
}
[[nodiscard]] constexpr RuleWord set_op(PCode p) {
  return RuleWord(p);
}
[[nodiscard]] constexpr RuleWord move(int g) {
  return command(Command::MOVE, g);
}
[[nodiscard]] constexpr RuleWord copy_op(int g) {
  return command(Command::COPY_OP, g);
}
[[nodiscard]] constexpr RuleWord copy_arg(int g) {
  return command(Command::COPY_ARG, g);
}
[[nodiscard]] constexpr RuleWord add_arg(int g) {
  return command(Command::ADD_ARG, g);
}
[[nodiscard]] constexpr RuleWord neg_arg() {
  return command(Command::NEG_ARG, 0);
}
[[nodiscard]] constexpr RuleWord if_arg_eq(int g) {
  return command(Command::IF_ARG_EQ, g);
}
[[nodiscard]] constexpr RuleWord if_arg_lt(int g) {
  return command(Command::IF_ARG_LT, g);
}
[[nodiscard]] constexpr RuleWord swap_arg(int g) {
  return command(Command::SWAP_ARG, g);
}
[[nodiscard]] constexpr RuleWord set_pop(PCode p) {
  return command(Command::SET_POP, static_cast<int>(p));
}
[[nodiscard]] constexpr RuleWord byte_arg() {
  return command(Command::BYTE_ARG, 0);
}

// Builds a rule from its words; the rest of the rule is 0.
template <typename... Words>
[[nodiscard]] constexpr PeepholeRule rule(Words... w) {
  static_assert(sizeof...(Words) <= kRuleWords, "rule too long");
  PeepholeRule r{};
  int i = 0;
  ((r.words[i++] = RuleWord(w).bits), ...);
  return r;
}

}  // namespace rule_words

enum class Register : std::uint8_t { AX, BX };

// Applies one rule at the scan position; true when it matched and an action
// that counts as a change ran (rule_changed).
[[nodiscard]] bool apply_rule(const PeepholeRule& rule);
// The liveness test: true when the register is dead from position c on.
[[nodiscard]] bool register_dead(Register r, StagePos c);
// The pop search from position c: true with the POP_B that takes back the
// word on top of the stack at c.
[[nodiscard]] bool pop_search(StagePos c, StagePos& pop);

}  // namespace mivo::codegen
