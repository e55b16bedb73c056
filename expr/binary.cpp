// The one operation behind every binary operator: operand arrangement,
// pointer scaling, the choice of signed or unsigned PCodes and constant
// folding.
#include "expr/levels.h"

namespace mivo::expr {

using codegen::emit;
using codegen::PCode;
using codegen::StagePos;

namespace {

[[nodiscard]] bool points_to_ints(const ValueDescriptor& d) {
  return type_size(d.pointer_type) == 2;
}

[[nodiscard]] std::int16_t shifted(std::int16_t value, int count) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value) << count);
}

// Brings the right operand into AX with the left constant one in BX.
void arrange_constant_left(PCode op, Level right_level, ValueDescriptor& left,
                           ValueDescriptor& right) {
  if (parse_level(right_level, right)) {
    fetch(right);
  }
  if (left.constant_value == 0 && (op == PCode::CMP_EQ || op == PCode::CMP_NE)) {
    left.zero_mark = codegen::stage_position;
  }
  emit(PCode::LDW_B_I, shifted(left.constant_value, needs_scaling(op, right, left)));
}

// With the left operand in AX: the left one ends in BX and the right one in
// AX. A constant right operand costs no push.
void arrange_loaded_left(PCode op, Level right_level, StagePos start, ValueDescriptor& left,
                         ValueDescriptor& right) {
  emit(PCode::PUSH_A);
  if (parse_level(right_level, right)) {
    fetch(right);
  }
  if (right.is_constant()) {
    if (right.constant_value == 0) {
      left.zero_mark = start;
    }
    drop_back(start);
    codegen::stack_level = static_cast<std::int16_t>(codegen::stack_level + 2);
    const std::int16_t value = shifted(right.constant_value, needs_scaling(op, left, right));
    if (op == PCode::ADD_AB) {
      emit(PCode::LDW_B_I, value);
    } else {
      emit(PCode::MOV_B_A);
      emit(PCode::LDW_A_I, value);
    }
    return;
  }
  emit(PCode::POP_B);
  if (needs_scaling(op, left, right) != 0) {
    emit(PCode::DBL_A);
  }
  if (needs_scaling(op, right, left) != 0) {
    emit(PCode::DBL_B);
  }
}

// Issues the operation; a difference of two int pointers becomes a count.
void issue_operation(PCode op, ValueDescriptor& left, const ValueDescriptor& right) {
  left.constant_type = symbols::DataType::TyNone;
  emit(op);
  if (op == PCode::SUB_AB && points_to_ints(left) && points_to_ints(right)) {
    emit(PCode::SWAP_AB);
    emit(PCode::LDW_A_I, 1);
    emit(PCode::SAR_BA);
  }
  left.last_op = op;
}

// True for the comparisons, whose result is 0 or 1.
[[nodiscard]] bool is_comparison(PCode op) {
  switch (op) {
    case PCode::CMP_EQ:
    case PCode::CMP_NE:
    case PCode::CMP_LT:
    case PCode::CMP_LE:
    case PCode::CMP_GT:
    case PCode::CMP_GE:
    case PCode::CMP_ULT:
    case PCode::CMP_ULE:
    case PCode::CMP_UGT:
    case PCode::CMP_UGE:
      return true;
    default:
      return false;
  }
}

// What the result of the operation points to and which symbol it carries.
void describe_result(PCode op, ValueDescriptor& left, const ValueDescriptor& right) {
  if (is_comparison(op)) {
    // A truth value is a plain number even when pointers were compared: it
    // is not scaled when added to, and it matches a number in "?:".
    left.pointer_type = DataType::TyNone;
  }
  if (op == PCode::ADD_AB || op == PCode::SUB_AB) {
    if (left.pointer_type != DataType::TyNone && right.pointer_type != DataType::TyNone) {
      left.pointer_type = DataType::TyNone;
    } else if (right.pointer_type != DataType::TyNone) {
      left.symbol = right.symbol;
      left.indirect_type = right.indirect_type;
      left.pointer_type = right.pointer_type;
    }
  }
  // A pointer keeps the symbol that gives its element type.
  if (left.pointer_type != DataType::TyNone) {
    return;
  }
  if (left.symbol == symbols::kNoSymbol || symbols::is_unsigned(symbol_type(right.symbol))) {
    left.symbol = right.symbol;
  }
}

}  // namespace

// Compiles the right operand of a binary operator and issues or folds the
// operation; left describes the result. With op NONE the operands are only
// arranged (left in BX, right in AX).
void apply_binary(PCode op, PCode uop, Level right_level, ValueDescriptor& left,
                  ValueDescriptor& right) {
  StagePos before = codegen::kNoPos;
  StagePos start = codegen::kNoPos;
  codegen::stage_begin(before, start);
  left.zero_mark = codegen::kNoPos;
  if (left.is_constant()) {
    arrange_constant_left(op, right_level, left, right);
  } else {
    arrange_loaded_left(op, right_level, start, left, right);
  }
  if (op == PCode::NONE) {
    return;
  }
  if (is_unsigned_value(left) || is_unsigned_value(right)) {
    op = uop;
  }
  std::int16_t folded = 0;
  if (left.is_constant() && right.is_constant()) {
    if (fold_constant(left.constant_value, op, right.constant_value, folded)) {
      left.constant_value = folded;
      drop_back(before);
      left.constant_type = right.constant_type;
    } else {
      // Left to run time: the right constant joins the left one in BX.
      emit(PCode::LDW_A_I, right.constant_value);
      issue_operation(op, left, right);
    }
  } else {
    issue_operation(op, left, right);
  }
  describe_result(op, left, right);
}

// Addresses, unsigned constants and values of an unsigned symbol are unsigned.
bool is_unsigned_value(const ValueDescriptor& d) {
  return d.pointer_type != DataType::TyNone || d.constant_type == DataType::TyUInt ||
         symbols::is_unsigned(symbol_type(d.symbol));
}

// 1 when the integer q added to or subtracted from p must be doubled (p
// points to ints), else 0.
int needs_scaling(PCode op, const ValueDescriptor& p, const ValueDescriptor& q) {
  return (op == PCode::ADD_AB || op == PCode::SUB_AB) && points_to_ints(p) &&
                 q.pointer_type == DataType::TyNone
             ? 1
             : 0;
}

// The result the 8086 instruction would give. IDIV of -32768 by -1 and any
// division by zero raise the divide interrupt, so they are not folded.
bool fold_constant(std::int16_t left, PCode op, std::int16_t right, std::int16_t& result) {
  const auto ul = static_cast<std::uint16_t>(left);
  const auto ur = static_cast<std::uint16_t>(right);
  const bool divides =
      op == PCode::DIV_AB || op == PCode::MOD_AB || op == PCode::UDIV_AB || op == PCode::UMOD_AB;
  const bool signed_divides = op == PCode::DIV_AB || op == PCode::MOD_AB;
  result = 0;
  if (divides && (right == 0 || (signed_divides && left == INT16_MIN && right == -1))) {
    return false;
  }
  const int count = ur & 0xFF;
  std::uint16_t r = 0;
  switch (op) {
    case PCode::ADD_AB:
      r = static_cast<std::uint16_t>(ul + ur);
      break;
    case PCode::SUB_AB:
      r = static_cast<std::uint16_t>(ul - ur);
      break;
    case PCode::MUL_AB:
    case PCode::UMUL_AB:
      r = static_cast<std::uint16_t>(static_cast<std::uint32_t>(ul) * ur);
      break;
    case PCode::DIV_AB:
      r = static_cast<std::uint16_t>(left / right);
      break;
    case PCode::MOD_AB:
      r = static_cast<std::uint16_t>(left % right);
      break;
    case PCode::UDIV_AB:
      r = static_cast<std::uint16_t>(ul / ur);
      break;
    case PCode::UMOD_AB:
      r = static_cast<std::uint16_t>(ul % ur);
      break;
    case PCode::AND_AB:
      r = ul & ur;
      break;
    case PCode::OR_AB:
      r = ul | ur;
      break;
    case PCode::XOR_AB:
      r = ul ^ ur;
      break;
    case PCode::SHL_BA:
      r = count >= 16 ? 0 : static_cast<std::uint16_t>(ul << count);
      break;
    case PCode::SAR_BA:
      r = static_cast<std::uint16_t>(left >> (count >= 16 ? 15 : count));
      break;
    case PCode::CMP_EQ:
      r = left == right;
      break;
    case PCode::CMP_NE:
      r = left != right;
      break;
    case PCode::CMP_LT:
      r = left < right;
      break;
    case PCode::CMP_LE:
      r = left <= right;
      break;
    case PCode::CMP_GT:
      r = left > right;
      break;
    case PCode::CMP_GE:
      r = left >= right;
      break;
    case PCode::CMP_ULT:
      r = ul < ur;
      break;
    case PCode::CMP_ULE:
      r = ul <= ur;
      break;
    case PCode::CMP_UGT:
      r = ul > ur;
      break;
    case PCode::CMP_UGE:
      r = ul >= ur;
      break;
    default:
      r = 0;
      break;
  }
  result = static_cast<std::int16_t>(r);
  return true;
}

}  // namespace mivo::expr
