// The precedence levels from assignment down to the multiplicative operators,
// fetching and storing, and the four entry operations of the expression
// compiler.
#include "expr/expr_internal.h"

#include <array>
#include <bit>
#include <string_view>

#include "expr/expr.h"
#include "input/input.h"

namespace mivo::expr {

using codegen::emit;
using codegen::PCode;
using codegen::StagePos;
using symbols::Identity;

namespace {

// The level numbers, loosest binding first; the unary level binds tighter
// than all of them.
constexpr int kAssignmentLevel = 1;
constexpr int kConditionalLevel = 2;
constexpr int kLogicalOrLevel = 3;
constexpr int kLogicalAndLevel = 4;
constexpr int kBitOrLevel = 5;
constexpr int kBitXorLevel = 6;
constexpr int kBitAndLevel = 7;
constexpr int kEqualityLevel = 8;
constexpr int kRelationalLevel = 9;
constexpr int kShiftLevel = 10;
constexpr int kAdditiveLevel = 11;
constexpr int kMultiplicativeLevel = 12;

struct BinaryOp {
  const char* text;
  PCode signed_op;
  PCode unsigned_op;
  int level;  // the precedence level that reads the operator
};

// The binary operators of the levels bit-or to multiplicative, each level's
// rows together and in the order of its operator list.
constexpr std::array<BinaryOp, 16> BinaryOpTable{{
    {"|", PCode::OR_AB, PCode::OR_AB, kBitOrLevel},
    {"^", PCode::XOR_AB, PCode::XOR_AB, kBitXorLevel},
    {"&", PCode::AND_AB, PCode::AND_AB, kBitAndLevel},
    {"==", PCode::CMP_EQ, PCode::CMP_EQ, kEqualityLevel},
    {"!=", PCode::CMP_NE, PCode::CMP_NE, kEqualityLevel},
    {"<=", PCode::CMP_LE, PCode::CMP_ULE, kRelationalLevel},
    {">=", PCode::CMP_GE, PCode::CMP_UGE, kRelationalLevel},
    {"<", PCode::CMP_LT, PCode::CMP_ULT, kRelationalLevel},
    {">", PCode::CMP_GT, PCode::CMP_UGT, kRelationalLevel},
    {">>", PCode::SAR_BA, PCode::SAR_BA, kShiftLevel},
    {"<<", PCode::SHL_BA, PCode::SHL_BA, kShiftLevel},
    {"+", PCode::ADD_AB, PCode::ADD_AB, kAdditiveLevel},
    {"-", PCode::SUB_AB, PCode::SUB_AB, kAdditiveLevel},
    {"*", PCode::MUL_AB, PCode::UMUL_AB, kMultiplicativeLevel},
    {"/", PCode::DIV_AB, PCode::UDIV_AB, kMultiplicativeLevel},
    {"%", PCode::MOD_AB, PCode::UMOD_AB, kMultiplicativeLevel},
}};

// The assignment operators, tried in this order as plain prefixes: each
// longer operator comes before the shorter one it contains. "=" has no
// operation.
constexpr std::array<BinaryOp, 11> AssignOpTable{{
    {"|=", PCode::OR_AB, PCode::OR_AB, kAssignmentLevel},
    {"^=", PCode::XOR_AB, PCode::XOR_AB, kAssignmentLevel},
    {"&=", PCode::AND_AB, PCode::AND_AB, kAssignmentLevel},
    {"+=", PCode::ADD_AB, PCode::ADD_AB, kAssignmentLevel},
    {"-=", PCode::SUB_AB, PCode::SUB_AB, kAssignmentLevel},
    {"*=", PCode::MUL_AB, PCode::UMUL_AB, kAssignmentLevel},
    {"/=", PCode::DIV_AB, PCode::UDIV_AB, kAssignmentLevel},
    {"%=", PCode::MOD_AB, PCode::UMOD_AB, kAssignmentLevel},
    {">>=", PCode::SAR_BA, PCode::SAR_BA, kAssignmentLevel},
    {"<<=", PCode::SHL_BA, PCode::SHL_BA, kAssignmentLevel},
    {"=", PCode::NONE, PCode::NONE, kAssignmentLevel},
}};

// "||" and "&&": the jump that leaves the chain of operands and the result
// when it is taken or not.
struct LogicalOp {
  const char* text;
  PCode jump;
  std::int16_t jump_value;
  std::int16_t fall_value;
  int level;
};
constexpr std::array<LogicalOp, 2> LogicalOpTable{{
    {"||", PCode::JMP_IF_NZ, 1, 0, kLogicalOrLevel},
    {"&&", PCode::JMP_IF_Z, 0, 1, kLogicalAndLevel},
}};

// The operator of the conditional level; its ":" is required, not looked for.
constexpr const char* kConditionalOp = "?";

// The index of the first row of a level.
constexpr int first_row(int level) {
  for (std::size_t i = 0; i < BinaryOpTable.size(); ++i) {
    if (BinaryOpTable[i].level == level) return static_cast<int>(i);
  }
  return -1;
}

// The operators of one binary level: a blank-separated list for
// match_operator, naming the level's rows in order.
struct LevelOperators {
  const char* list;
  int level;
  int first;  // the index of the level's first row
};
constexpr LevelOperators level_operators(const char* list, int level) {
  return {list, level, first_row(level)};
}
constexpr LevelOperators kBitOrOps = level_operators("|", kBitOrLevel);
constexpr LevelOperators kBitXorOps = level_operators("^", kBitXorLevel);
constexpr LevelOperators kBitAndOps = level_operators("&", kBitAndLevel);
constexpr LevelOperators kEqualityOps = level_operators("== !=", kEqualityLevel);
constexpr LevelOperators kRelationalOps = level_operators("<= >= < >", kRelationalLevel);
constexpr LevelOperators kShiftOps = level_operators(">> <<", kShiftLevel);
constexpr LevelOperators kAdditiveOps = level_operators("+ -", kAdditiveLevel);
constexpr LevelOperators kMultiplicativeOps = level_operators("* / %", kMultiplicativeLevel);

// True when the level's list names exactly the level's rows, in order.
constexpr bool list_matches_rows(LevelOperators ops) {
  std::string_view list = ops.list;
  int row = ops.first;
  if (row < 0) return false;
  while (!list.empty()) {
    const auto blank = list.find(' ');
    const std::string_view op = list.substr(0, blank);
    if (row >= static_cast<int>(BinaryOpTable.size()) || BinaryOpTable[row].level != ops.level ||
        op != BinaryOpTable[row].text) {
      return false;
    }
    ++row;
    list = blank == std::string_view::npos ? std::string_view{} : list.substr(blank + 1);
  }
  return row == static_cast<int>(BinaryOpTable.size()) || BinaryOpTable[row].level != ops.level;
}
static_assert(list_matches_rows(kBitOrOps));
static_assert(list_matches_rows(kBitXorOps));
static_assert(list_matches_rows(kBitAndOps));
static_assert(list_matches_rows(kEqualityOps));
static_assert(list_matches_rows(kRelationalOps));
static_assert(list_matches_rows(kShiftOps));
static_assert(list_matches_rows(kAdditiveOps));
static_assert(list_matches_rows(kMultiplicativeOps));

// A set of levels, one bit per level number.
using LevelSet = std::uint16_t;
constexpr LevelSet level_bit(int level) {
  return static_cast<LevelSet>(1u << level);
}
// The levels from low to high, both included.
constexpr LevelSet level_range(int low, int high) {
  LevelSet set = 0;
  for (int level = low; level <= high; ++level) set |= level_bit(level);
  return set;
}
constexpr LevelSet kEveryLevel = level_range(kAssignmentLevel, kMultiplicativeLevel);
static_assert(kMultiplicativeLevel < 16);

// For each character, the levels that have an operator beginning with it,
// from the operator tables. Where a level has none, its test of the text at
// the cursor fails without an effect, and the level is passed over.
constexpr std::array<LevelSet, 128> kOperatorStarts = [] {
  std::array<LevelSet, 128> starts{};
  const auto add = [&starts](const char* text, int level) {
    starts[static_cast<std::size_t>(text[0])] |= level_bit(level);
  };
  for (const BinaryOp& row : BinaryOpTable) add(row.text, row.level);
  for (const BinaryOp& row : AssignOpTable) add(row.text, row.level);
  for (const LogicalOp& row : LogicalOpTable) add(row.text, row.level);
  add(kConditionalOp, kConditionalLevel);
  return starts;
}();

// The levels whose operators can begin at the cursor. Every level when the
// cursor is on a blank or at the line's end: there the level's own test
// skips blanks first (which may read the next lines).
[[nodiscard]] LevelSet levels_at_cursor() {
  if (input::state.line.cur_char <= 32) return kEveryLevel;
  const char c = input::state.line.current_line[input::state.line.cursor];
  return c > 0 ? kOperatorStarts[static_cast<std::size_t>(c)] : kEveryLevel;
}

// The continuation of a binary level once its first operand is compiled:
// further operands at the next level, joined left to right by the operators
// of the list.
bool continue_binary(const LevelOperators& ops, Level next, bool lvalue, ValueDescriptor& d) {
  if (!input::match_operator(ops.list)) {
    return lvalue;
  }
  if (lvalue) {
    fetch(d);
  }
  while (input::match_operator(ops.list)) {
    const BinaryOp& row =
        BinaryOpTable[static_cast<std::size_t>(ops.first + input::state.operator_index)];
    input::advance(input::state.operator_length);
    ValueDescriptor right;
    apply_binary(row.signed_op, row.unsigned_op, next, d, right);
  }
  return false;
}

// The continuation of "||" or "&&": every operand is tested with the jump
// as it comes; the result is jump_value when a jump was taken, fall_value
// otherwise.
bool continue_logical(const LogicalOp& op, Level next, bool lvalue, ValueDescriptor& d) {
  std::int16_t taken = 0;
  while (input::match_operator(op.text)) {
    input::advance(input::state.operator_length);
    if (taken == 0) {
      taken = symbols::new_label();
    }
    load_and_jump(lvalue, op.jump, taken, d);
    lvalue = parse_level(next, d);
  }
  if (taken == 0) {
    return lvalue;
  }
  load_and_jump(lvalue, op.jump, taken, d);
  issue_logical_result(taken, op.jump_value, op.fall_value, d);
  return false;
}

// Compiles one branch of "?:" and leaves its value in AX.
void parse_branch(ValueDescriptor& branch) {
  load_value(parse_level(parse_conditional, branch), branch);
}

// Gives the result of "?:" the pointer description of its branches. The
// element type of a pointer result comes with the branch it is taken from.
void merge_branches(ValueDescriptor& d, const ValueDescriptor& a, const ValueDescriptor& b) {
  const ValueDescriptor* from = nullptr;
  if (a.is_constant() && b.is_constant()) {
    d.indirect_type = DataType::TyNone;
    d.pointer_type = DataType::TyNone;
    return;
  }
  if (b.is_constant()) {
    from = &a;
  } else if (a.is_constant() || a.pointer_type == b.pointer_type) {
    from = &b;
  } else {
    input::report_error("mismatched expressions");
    return;
  }
  d.indirect_type = from->indirect_type;
  d.pointer_type = from->pointer_type;
  if (from->is_address()) {
    d.symbol = from->symbol;
  }
}

}  // namespace

// Runs a level in a staging region of its own; the code of a constant
// operand is dropped again (the consumer loads the constant itself).
bool parse_level(Level level, ValueDescriptor& d) {
  StagePos before = codegen::kNoPos;
  StagePos start = codegen::kNoPos;
  codegen::stage_begin(before, start);
  const bool lvalue = level(d);
  if (d.is_constant()) {
    drop_back(before);
  }
  return lvalue;
}

// The assignment operators: left side at the conditional level, right side
// at this level again (right-associative).
bool parse_assignment(ValueDescriptor& d) {
  const bool lvalue = parse_level(parse_conditional, d);
  load_value(false, d);
  const BinaryOp* row = nullptr;
  if ((levels_at_cursor() & level_bit(kAssignmentLevel)) != 0) {
    for (const BinaryOp& candidate : AssignOpTable) {
      if (input::match_text(candidate.text)) {
        row = &candidate;
        break;
      }
    }
  }
  if (row == nullptr) {
    return lvalue;
  }
  if (!lvalue) {
    input::report_must_be_lvalue();
    return false;
  }
  const StoreTarget target{d.symbol, d.indirect_type};
  const bool compound = row->signed_op != PCode::NONE;
  ValueDescriptor right;
  if (target.indirect_type != DataType::TyNone) {
    if (compound) {
      save_target_address(d);
    }
    apply_binary(row->signed_op, row->unsigned_op, parse_assignment, d, right);
    if (compound) {
      restore_target_address();
    }
  } else if (compound) {
    fetch(d);
    apply_binary(row->signed_op, row->unsigned_op, parse_assignment, d, right);
  } else if (parse_assignment(right)) {
    fetch(right);
  }
  store(target);
  // The value in AX is the one stored; no comparison with zero is left to
  // shorten (a mark set while arranging the operands would drop the store).
  d.zero_mark = codegen::kNoPos;
  return false;
}

namespace {

// The continuation of the conditional level: "?" and ":" with both branches
// at this level. Never a constant.
bool continue_conditional(bool lvalue, ValueDescriptor& d) {
  if (!input::match_text(kConditionalOp)) {
    return lvalue;
  }
  const std::int16_t else_label = symbols::new_label();
  load_and_jump(lvalue, PCode::JMP_IF_Z, else_label, d);
  ValueDescriptor a;
  parse_branch(a);
  input::require_token(":");
  const std::int16_t end_label = symbols::new_label();
  emit(PCode::JMP_L, end_label);
  emit(PCode::LABEL, else_label);
  ValueDescriptor b;
  parse_branch(b);
  emit(PCode::LABEL, end_label);
  d.drop_constant();
  d.zero_mark = codegen::kNoPos;
  merge_branches(d, a, b);
  return false;
}

// The rest of a level once its first operand (an expression of the next
// level) is compiled; returns the lvalue flag.
bool continue_level(int level, bool lvalue, ValueDescriptor& d) {
  switch (level) {
    case kConditionalLevel:
      return continue_conditional(lvalue, d);
    case kLogicalOrLevel:
      return continue_logical(LogicalOpTable[0], parse_logical_and, lvalue, d);
    case kLogicalAndLevel:
      return continue_logical(LogicalOpTable[1], parse_bit_or, lvalue, d);
    case kBitOrLevel:
      return continue_binary(kBitOrOps, parse_bit_xor, lvalue, d);
    case kBitXorLevel:
      return continue_binary(kBitXorOps, parse_bit_and, lvalue, d);
    case kBitAndLevel:
      return continue_binary(kBitAndOps, parse_equality, lvalue, d);
    case kEqualityLevel:
      return continue_binary(kEqualityOps, parse_relational, lvalue, d);
    case kRelationalLevel:
      return continue_binary(kRelationalOps, parse_shift, lvalue, d);
    case kShiftLevel:
      return continue_binary(kShiftOps, parse_additive, lvalue, d);
    case kAdditiveLevel:
      return continue_binary(kAdditiveOps, parse_multiplicative, lvalue, d);
    case kMultiplicativeLevel:
      return continue_binary(kMultiplicativeOps, parse_unary, lvalue, d);
    default:
      return lvalue;
  }
}

// Compiles an expression of the level top (conditional to multiplicative)
// as the nested levels would, each compiling its first operand at the next
// level through parse_level, then its own operators: the unary operand
// first, then the rest of each level from the tightest up to top. A level
// with no operator that can begin at the cursor has nothing to do there
// and is passed over. Every parse_level below top opens its region at the
// position where this call begins (nothing is issued on the way down), so
// one position serves for all of them; a constant operand drops its code
// back to it after each level, as theirs would. Called through parse_level,
// so staging is on.
bool parse_from(int top, ValueDescriptor& d) {
  const StagePos inner = codegen::state.stage_position;
  bool lvalue = parse_unary(d);
  if (d.is_constant()) {
    drop_back(inner);
  }
  const LevelSet levels = kEveryLevel & static_cast<LevelSet>(~(level_bit(top) - 1u));
  LevelSet pending = levels_at_cursor() & levels;
  while (pending != 0) {
    const int level = std::bit_width(pending) - 1;
    lvalue = continue_level(level, lvalue, d);
    if (level > top && d.is_constant()) {
      drop_back(inner);
    }
    pending = levels_at_cursor() & levels & static_cast<LevelSet>(level_bit(level) - 1);
  }
  return lvalue;
}

}  // namespace

bool parse_conditional(ValueDescriptor& d) {
  return parse_from(kConditionalLevel, d);
}

bool parse_logical_or(ValueDescriptor& d) {
  return parse_from(kLogicalOrLevel, d);
}

bool parse_logical_and(ValueDescriptor& d) {
  return parse_from(kLogicalAndLevel, d);
}

bool parse_bit_or(ValueDescriptor& d) {
  return parse_from(kBitOrLevel, d);
}

bool parse_bit_xor(ValueDescriptor& d) {
  return parse_from(kBitXorLevel, d);
}

bool parse_bit_and(ValueDescriptor& d) {
  return parse_from(kBitAndLevel, d);
}

bool parse_equality(ValueDescriptor& d) {
  return parse_from(kEqualityLevel, d);
}

bool parse_relational(ValueDescriptor& d) {
  return parse_from(kRelationalLevel, d);
}

bool parse_shift(ValueDescriptor& d) {
  return parse_from(kShiftLevel, d);
}

bool parse_additive(ValueDescriptor& d) {
  return parse_from(kAdditiveLevel, d);
}

bool parse_multiplicative(ValueDescriptor& d) {
  return parse_from(kMultiplicativeLevel, d);
}

DataType parse_expression(std::int16_t& value) {
  ValueDescriptor d;
  if (parse_assignment(d)) {
    fetch(d);
  }
  value = d.constant_value;
  return d.constant_type;
}

DataType constant_expression(std::int16_t& value) {
  StagePos before = codegen::kNoPos;
  StagePos start = codegen::kNoPos;
  codegen::stage_begin(before, start);
  const DataType type = parse_expression(value);
  drop_back(before);
  if (type == DataType::TyNone) {
    input::report_error("must be constant expression");
  }
  return type;
}

void compile_expression(bool used) {
  codegen::state.value_used = used;
  for (;;) {
    StagePos before = codegen::kNoPos;
    StagePos start = codegen::kNoPos;
    codegen::stage_begin(before, start);
    std::int16_t value = 0;
    (void)parse_expression(value);
    codegen::stage_end(before, start);
    input::skip_blanks();
    if (input::state.line.cur_char != ',') {
      break;
    }
    input::advance(1);
  }
  codegen::state.value_used = true;
}

void compile_condition(std::int16_t false_label, bool parenthesised) {
  if (parenthesised) {
    input::require_token("(");
  }
  StagePos before = codegen::kNoPos;
  StagePos start = codegen::kNoPos;
  ValueDescriptor d;
  for (;;) {
    codegen::stage_begin(before, start);
    d = ValueDescriptor{};
    if (parse_assignment(d)) {
      fetch(d);
    }
    if (!input::match_text(",")) {
      break;
    }
    codegen::stage_end(before, start);
  }
  if (parenthesised) {
    input::require_token(")");
  }
  if (d.is_constant()) {
    drop_back(before);
    if (d.constant_value == 0) {
      emit(PCode::JMP_L, false_label);
    }
    return;
  }
  jump_when_false(d, false_label);
  codegen::stage_end(before, start);
}

}  // namespace mivo::expr
