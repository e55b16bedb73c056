// The peephole optimizer: at each scan position of a flush, offers the held
// StagedOps to the rule table and rewrites them in place. It works only on
// the StagedOps from the scan position up to the end mark.
#include "codegen/peephole.h"

#include <bit>
#include <cstdint>
#include <utility>

#include "codegen/codegen.h"
#include "codegen/peephole_rules.h"
#include "symbols/symbols.h"

namespace mivo::codegen {

namespace {

[[nodiscard]] constexpr std::uint8_t high_byte(std::uint16_t w) {
  return static_cast<std::uint8_t>(w >> 8);
}
[[nodiscard]] constexpr std::int8_t low_arg(std::uint16_t w) {
  return static_cast<std::int8_t>(w & 0xFF);
}
[[nodiscard]] constexpr bool is_pcode(std::uint16_t w) {
  return w >= 1 && w <= kPCodeCount;
}

// PCodes, testing elements and command words never share a code.
static_assert(kPCodeCount < COMMUTATIVE && COMMUTATIVE < ANY && ANY < 0x100);
static_assert(NOT_FUNCTION_SYM > ANY >> 8 && NOT_POINTER_SYM > NOT_FUNCTION_SYM);

// A pattern element that needs a StagedOp of its own below the end mark.
[[nodiscard]] constexpr bool needs_op(std::uint16_t e) {
  return is_pcode(e) || e == ANY || e == COMMUTATIVE || e == POP_MATCH;
}

[[nodiscard]] constexpr bool is_guard(std::uint16_t e) {
  return high_byte(e) == NOT_POINTER_SYM || high_byte(e) == NOT_FUNCTION_SYM;
}

// Checks the actions from word w on with the current position pos, along
// every path the tests can take: each word is known, every StagedOp named
// lies in [0, reach), and the rule ends on a position below reach (the
// StagedOp that the flush prints next).
constexpr bool actions_valid(const PeepholeRule& r, int w, int pos, int reach, bool skipping) {
  for (; w < kRuleWords; ++w) {
    std::uint16_t word = r.words[w];
    if (skipping) {
      if (word == 0) skipping = false;
      continue;
    }
    if (word == 0) return pos >= 0 && pos < reach;
    if (is_pcode(word)) continue;
    auto cmd = static_cast<Command>(high_byte(word));
    int g = low_arg(word);
    switch (cmd) {
      case Command::MOVE:
        pos += g;
        break;
      case Command::COPY_OP:
      case Command::COPY_ARG:
      case Command::ADD_ARG:
      case Command::SWAP_ARG:
        if (pos + g < 0 || pos + g >= reach) return false;
        break;
      case Command::IF_ARG_EQ:
      case Command::IF_ARG_LT:
        if (!actions_valid(r, w + 1, pos, reach, true)) return false;
        break;
      case Command::SET_POP:
        if (!is_pcode(word & 0xFF)) return false;
        break;
      case Command::NEG_ARG:
      case Command::BYTE_ARG:
        break;
      default:
        return false;
    }
    if (pos < 0 || pos >= reach) return false;
  }
  return false;
}

// A rule is well formed when its pattern has 1..6 known elements, at most one
// POP_MATCH (and SET_POP only with it), and its actions pass actions_valid.
constexpr bool rule_valid(const PeepholeRule& r) {
  int k = 0, reach = 0;
  bool pop = false;
  for (; k < kRuleWords && r.words[k] != 0; ++k) {
    std::uint16_t e = r.words[k];
    if (is_guard(e)) {
      if ((e & 0xFF) >= k || !needs_op(r.words[e & 0xFF])) return false;
    } else if (!needs_op(e) && e != A_DEAD && e != B_DEAD) {
      return false;
    }
    if (e == POP_MATCH) {
      if (pop) return false;
      pop = true;
    }
    if (needs_op(e)) reach = k + 1;
  }
  if (k == 0 || k > kMaxPatternElements || k == kRuleWords) return false;
  for (int w = k + 1; w < kRuleWords; ++w) {
    if (high_byte(r.words[w]) == static_cast<int>(Command::SET_POP) && !pop) return false;
  }
  return actions_valid(r, k + 1, 0, reach, false);
}

constexpr bool table_valid() {
  for (const PeepholeRule& r : peephole_rules) {
    if (!rule_valid(r)) return false;
  }
  return true;
}
static_assert(table_valid(), "a peephole rule is malformed or reaches outside its pattern");

// Whether pattern element e matches at position c; a POP_MATCH remembers the
// pop it found. base is the rule's first position, for the guards.
[[nodiscard, gnu::always_inline]] inline bool element_matches(std::uint16_t e, int c, StagePos base,
                                                             StagePos& pop) {
  bool held = c < state.stage_end_mark;
  if (is_pcode(e)) return held && state.staging_buffer[c].pcode == static_cast<PCode>(e);
  switch (e) {
    case ANY:
      return held;
    case COMMUTATIVE:
      return held && (pcode_flags(state.staging_buffer[c].pcode) & FlCommutative);
    case POP_MATCH:
      return pop_search(static_cast<StagePos>(c), pop);
    case A_DEAD:
      return register_dead(Register::AX, static_cast<StagePos>(c));
    case B_DEAD:
      return register_dead(Register::BX, static_cast<StagePos>(c));
    default:
      break;
  }
  auto sym = static_cast<symbols::SymbolRef>(state.staging_buffer[base + (e & 0xFF)].operand);
  symbols::Identity id = symbols::identity(sym);
  if (high_byte(e) == NOT_POINTER_SYM) return id != symbols::Identity::IdPointer;
  return id != symbols::Identity::IdFunction;
}

// Matches the pattern at the scan position; on success w is the index of the
// first action word.
[[nodiscard]] bool pattern_matches(const PeepholeRule& r, int& w, StagePos& pop) {
  int k = 0;
  for (; r.words[k] != 0; ++k) {
    if (!element_matches(r.words[k], state.stage_position + k, state.stage_position, pop))
      return false;
  }
  w = k + 1;
  return true;
}

// Carries out one command at the scan position; true when it counts as a
// change. skipping is set when a test fails.
[[gnu::always_inline]] inline bool run_command(std::uint16_t word, StagePos pop, bool& skipping) {
  StagedOp& cur = state.staging_buffer[state.stage_position];
  int g = low_arg(word);
  switch (static_cast<Command>(high_byte(word))) {
    case Command::MOVE:
      state.stage_position = static_cast<StagePos>(state.stage_position + g);
      return false;
    case Command::COPY_OP:
      cur.pcode = state.staging_buffer[state.stage_position + g].pcode;
      return true;
    case Command::COPY_ARG:
      cur.operand = state.staging_buffer[state.stage_position + g].operand;
      return true;
    case Command::ADD_ARG:
      cur.operand =
          symbols::add16(cur.operand, state.staging_buffer[state.stage_position + g].operand);
      return true;
    case Command::NEG_ARG:
      cur.operand = symbols::neg16(cur.operand);
      return true;
    case Command::IF_ARG_EQ:
      skipping = cur.operand != g;
      return false;
    case Command::IF_ARG_LT:
      skipping = !(cur.operand < g);
      return false;
    case Command::SWAP_ARG:
      std::swap(cur.operand, state.staging_buffer[state.stage_position + g].operand);
      return true;
    case Command::SET_POP:
      state.staging_buffer[pop] = StagedOp{static_cast<PCode>(word & 0xFF), cur.operand};
      return true;
    case Command::BYTE_ARG:
      if (cur.operand < -128 || cur.operand > 255)
        cur.operand = static_cast<std::int16_t>(cur.operand & 0xFF);
      return true;
  }
  return false;
}

}  // namespace

// AX is read and written through FlReadsA/FlWritesA, BX through FlReadsB/
// FlWritesB. An unconditional jump leaves the register live, since the code at
// its target may read it; labels are passed over. Past the held StagedOps BX
// is dead and AX is dead only when the value of the code is not used.
bool register_dead(Register r, StagePos c) {
  std::uint8_t reads = r == Register::AX ? FlReadsA : FlReadsB;
  std::uint8_t writes = r == Register::AX ? FlWritesA : FlWritesB;
  for (int i = c; i < state.stage_end_mark; ++i) {
    if (state.staging_buffer[i].pcode == PCode::JMP_L) return false;
    std::uint8_t flags = pcode_flags(state.staging_buffer[i].pcode);
    if (flags & reads) return false;
    if (flags & writes) return true;
  }
  return r == Register::BX || !state.value_used;
}

// Finds the POP_B that takes back the word on top of the stack at c: nested
// pushes raise the depth, an ADJ_SP lowers it by the words it releases, and a
// release of more words than were pushed since c ends the search.
bool pop_search(StagePos c, StagePos& pop) {
  int depth = 0;
  for (int i = c; i < state.stage_end_mark; ++i) {
    const StagedOp& op = state.staging_buffer[i];
    if (op.pcode == PCode::POP_B) {
      if (depth == 0) {
        pop = static_cast<StagePos>(i);
        return true;
      }
      --depth;
    } else if (op.pcode == PCode::ADJ_SP) {
      depth -= op.operand >> 1;
      if (depth < 0) return false;
    } else if (pcode_flags(op.pcode) & FlPushes) {
      ++depth;
    }
  }
  return false;
}

// Matches the rule's pattern at the scan position and runs its actions,
// section by section; reports rule_changed.
bool apply_rule(const PeepholeRule& rule) {
  int w = 0;
  StagePos pop = kNoPos;
  if (!pattern_matches(rule, w, pop)) return false;
  bool changed = false, skipping = false;
  for (; w < kRuleWords; ++w) {
    std::uint16_t word = rule.words[w];
    if (skipping) {
      if (word == 0) skipping = false;
    } else if (word == 0) {
      break;
    } else if (is_pcode(word)) {
      state.staging_buffer[state.stage_position].pcode = static_cast<PCode>(word);
    } else if (run_command(word, pop, skipping)) {
      changed = true;
    }
  }
  return changed;
}

namespace {

// Rule dispatch. A rule whose first pattern element is a PCode can match
// only where the StagedOp at the scan position holds that PCode, and one
// whose second element is a PCode only where the next StagedOp holds that
// one; the other elements (any, commutative, pop_match, a_dead, b_dead) do
// not narrow the choice. first_rules[p] and second_rules[p] are the sets of
// rules (bit i for rule i) that may match with PCode p in the first and the
// second StagedOp (index 0: no StagedOp held there). Skipping the rules
// outside both changes nothing: an element of theirs would fail, and a
// pattern that fails has no effects.
using RuleSet = std::uint64_t;
static_assert(kRuleCount <= 64);
using RuleSets = std::array<RuleSet, kPCodeCount + 1>;

constexpr RuleSets make_rule_sets(int element) {
  RuleSets sets{};
  for (int p = 0; p <= kPCodeCount; ++p) {
    for (int i = 0; i < kRuleCount; ++i) {
      const PeepholeRule& r = peephole_rules[static_cast<std::size_t>(i)];
      // The elements before this one must all be PCodes for it to be
      // the StagedOp at that offset; the rule is tried everywhere otherwise.
      bool narrows = true;
      for (int k = 0; k <= element; ++k) narrows = narrows && is_pcode(r.words[k]);
      if (!narrows || r.words[element] == p) sets[p] |= RuleSet{1} << i;
    }
  }
  return sets;
}
constexpr RuleSets first_rules = make_rule_sets(0);
constexpr RuleSets second_rules = make_rule_sets(1);

// The PCodes that a rule's pattern names at its start, element 0 included:
// a quick test before the general matcher. A rule whose StagedOps after the
// first two do not hold these PCodes cannot match, and matching has no
// effects.
struct PCodePrefix {
  std::uint8_t length;
  std::array<std::uint16_t, kMaxPatternElements> pcodes;
};
constexpr std::array<PCodePrefix, kRuleCount> make_prefixes() {
  std::array<PCodePrefix, kRuleCount> prefixes{};
  for (int i = 0; i < kRuleCount; ++i) {
    int k = 0;
    while (k < kMaxPatternElements && is_pcode(peephole_rules[i].words[k])) {
      prefixes[i].pcodes[k] = peephole_rules[i].words[k];
      ++k;
    }
    prefixes[i].length = static_cast<std::uint8_t>(k);
  }
  return prefixes;
}
constexpr std::array<PCodePrefix, kRuleCount> pcode_prefixes = make_prefixes();

// Whether the StagedOps from the third after the scan position on hold the
// rule's prefix (the first two are known to).
[[nodiscard]] bool prefix_held(int rule, StagePos position, StagePos end) {
  const PCodePrefix& prefix = pcode_prefixes[rule];
  if (position + prefix.length > end) return false;
  for (int k = 2; k < prefix.length; ++k) {
    if (static_cast<std::uint16_t>(state.staging_buffer[position + k].pcode) != prefix.pcodes[k]) {
      return false;
    }
  }
  return true;
}

// The index of a PCode in the dispatch sets: 0 for a position past the held
// StagedOps.
[[nodiscard]] int dispatch_index(StagePos position, StagePos end) {
  if (position >= end) return 0;
  const auto p = static_cast<std::uint16_t>(state.staging_buffer[position].pcode);
  return is_pcode(p) ? p : 0;
}

// The rules from i on that may match at the scan position.
[[nodiscard]] RuleSet rules_here(int i) {
  const StagePos position = state.stage_position;
  const StagePos end = state.stage_end_mark;
  const RuleSet from = i >= kRuleCount ? 0 : ~RuleSet{0} << i;
  return first_rules[dispatch_index(position, end)] &
         second_rules[dispatch_index(static_cast<StagePos>(position + 1), end)] & from;
}

// The rule table compiled: for each rule, apply_rule's steps with the
// rule's words known, so that no word is decoded while the StagedOps are
// scanned.
template <std::size_t R, int K>
[[gnu::always_inline]] inline bool compiled_pattern(StagePos& pop) {
  constexpr std::uint16_t e = peephole_rules[R].words[K];
  if constexpr (e == 0) {
    return true;
  } else {
    const StagePos position = state.stage_position;
    if (!element_matches(e, position + K, position, pop)) return false;
    return compiled_pattern<R, K + 1>(pop);
  }
}

template <std::size_t R>
constexpr int pattern_end() {
  int k = 0;
  while (peephole_rules[R].words[k] != 0) ++k;
  return k;
}

template <std::size_t R, int W>
[[gnu::always_inline]] inline void compiled_actions(StagePos pop, bool skipping, bool& changed) {
  if constexpr (W < kRuleWords) {
    constexpr std::uint16_t word = peephole_rules[R].words[W];
    if constexpr (word == 0) {
      if (!skipping) return;
      skipping = false;
    } else if constexpr (is_pcode(word)) {
      if (!skipping) state.staging_buffer[state.stage_position].pcode = static_cast<PCode>(word);
    } else {
      if (!skipping && run_command(word, pop, skipping)) changed = true;
    }
    compiled_actions<R, W + 1>(pop, skipping, changed);
  }
}

template <std::size_t R>
bool compiled_rule() {
  StagePos pop = kNoPos;
  if (!compiled_pattern<R, 0>(pop)) return false;
  bool changed = false;
  compiled_actions<R, pattern_end<R>() + 1>(pop, false, changed);
  return changed;
}

using CompiledRule = bool (*)();
template <std::size_t... R>
constexpr std::array<CompiledRule, kRuleCount> compile_rules(std::index_sequence<R...>) {
  return {&compiled_rule<R>...};
}
constexpr std::array<CompiledRule, kRuleCount> compiled_rules =
    compile_rules(std::make_index_sequence<kRuleCount>{});

}  // namespace

// Tries the rules in order at the scan position, starting again at rule 0
// after every rule that reports a change. A rule may rewrite the PCodes at
// the scan position or move it, so the rules that may match are looked up
// afresh after every rule that is tried.
void apply_rules() {
  RuleSet candidates = rules_here(0);
  while (candidates != 0) {
    const int i = std::countr_zero(candidates);
    if (!prefix_held(i, state.stage_position, state.stage_end_mark)) {
      candidates &= candidates - 1;
      continue;
    }
    candidates = rules_here(compiled_rules[static_cast<std::size_t>(i)]() ? 0 : i + 1);
  }
}

}  // namespace mivo::codegen
