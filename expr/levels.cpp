// The precedence levels from assignment down to the multiplicative operators,
// fetching and storing, and the four entry operations of the expression
// compiler.
#include "expr/expr_internal.h"

#include <array>
#include <string_view>

#include "expr/expr.h"
#include "input/input.h"

namespace mivo::expr {

using codegen::emit;
using codegen::PCode;
using codegen::StagePos;
using symbols::Identity;

namespace {

// The level numbers, loosest binding first.
constexpr int kAssignmentLevel = 1;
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

// Compiles a binary level: operands at the next level, joined left to right
// by the operators of the list.
bool parse_binary_level(LevelOperators ops, Level next, ValueDescriptor& d) {
  const bool lvalue = parse_level(next, d);
  if (!input::match_operator(ops.list)) {
    return lvalue;
  }
  if (lvalue) {
    fetch(d);
  }
  while (input::match_operator(ops.list)) {
    const BinaryOp& row =
        BinaryOpTable[static_cast<std::size_t>(ops.first + input::operator_index)];
    input::advance(input::operator_length);
    ValueDescriptor right;
    apply_binary(row.signed_op, row.unsigned_op, next, d, right);
  }
  return false;
}

// Compiles "||" or "&&": every operand is tested with the jump as it comes;
// the result is jump_value when a jump was taken, fall_value otherwise.
bool parse_logical_level(const char* op, PCode jump, std::int16_t jump_value,
                         std::int16_t fall_value, Level next, ValueDescriptor& d) {
  std::int16_t taken = 0;
  bool lvalue = parse_level(next, d);
  while (input::match_operator(op)) {
    input::advance(input::operator_length);
    if (taken == 0) {
      taken = symbols::new_label();
    }
    load_and_jump(lvalue, jump, taken, d);
    lvalue = parse_level(next, d);
  }
  if (taken == 0) {
    return lvalue;
  }
  load_and_jump(lvalue, jump, taken, d);
  issue_logical_result(taken, jump_value, fall_value, d);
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
  for (const BinaryOp& candidate : AssignOpTable) {
    if (input::match_text(candidate.text)) {
      row = &candidate;
      break;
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

// "?" and ":": the condition at the logical-or level, both branches at this
// level. Never a constant.
bool parse_conditional(ValueDescriptor& d) {
  const bool lvalue = parse_level(parse_logical_or, d);
  if (!input::match_text("?")) {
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

// "||": jumps to the true result at the first operand that is not zero.
bool parse_logical_or(ValueDescriptor& d) {
  return parse_logical_level("||", PCode::JMP_IF_NZ, 1, 0, parse_logical_and, d);
}

// "&&": jumps to the false result at the first operand that is zero.
bool parse_logical_and(ValueDescriptor& d) {
  return parse_logical_level("&&", PCode::JMP_IF_Z, 0, 1, parse_bit_or, d);
}

// Operands joined by "|", left to right.
bool parse_bit_or(ValueDescriptor& d) {
  return parse_binary_level(kBitOrOps, parse_bit_xor, d);
}

// Operands joined by "^", left to right.
bool parse_bit_xor(ValueDescriptor& d) {
  return parse_binary_level(kBitXorOps, parse_bit_and, d);
}

// Operands joined by "&", left to right.
bool parse_bit_and(ValueDescriptor& d) {
  return parse_binary_level(kBitAndOps, parse_equality, d);
}

// Operands joined by "==" and "!=", left to right.
bool parse_equality(ValueDescriptor& d) {
  return parse_binary_level(kEqualityOps, parse_relational, d);
}

// Operands joined by "<=", ">=", "<" and ">", left to right.
bool parse_relational(ValueDescriptor& d) {
  return parse_binary_level(kRelationalOps, parse_shift, d);
}

// Operands joined by ">>" and "<<", left to right.
bool parse_shift(ValueDescriptor& d) {
  return parse_binary_level(kShiftOps, parse_additive, d);
}

// Operands joined by "+" and "-", left to right.
bool parse_additive(ValueDescriptor& d) {
  return parse_binary_level(kAdditiveOps, parse_multiplicative, d);
}

// Operands joined by "*", "/" and "%", left to right.
bool parse_multiplicative(ValueDescriptor& d) {
  return parse_binary_level(kMultiplicativeOps, parse_unary, d);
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
    if (input::line.cur_char != ',') {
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
