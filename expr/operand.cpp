// The operand layer: every operation that turns a value descriptor into
// code, and every change of stack_level that the expression compiler makes.
#include <array>
#include <cstring>

#include "expr/value.h"

namespace mivo::expr {

using codegen::emit;
using codegen::PCode;
using codegen::StagePos;
using symbols::add16;
using symbols::Identity;

namespace {

[[nodiscard]] bool points_to_ints(const ValueDescriptor& d) {
  return type_size(d.pointer_type) == 2;
}

[[nodiscard]] std::int16_t shifted(std::int16_t value, int count) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value) << count);
}

// One row of the test-and-jump table of a condition: after a comparison of a
// value with constant 0 (last_op), the jump taken when the comparison is
// false. NONE means no test at all.
struct ZeroTest {
  PCode comparison;
  PCode jump;
};
constexpr std::array<ZeroTest, 10> ZeroTestTable{{
    {PCode::CMP_EQ, PCode::JMP_IF_NZ},
    {PCode::CMP_ULE, PCode::JMP_IF_NZ},
    {PCode::CMP_NE, PCode::JMP_IF_Z},
    {PCode::CMP_UGT, PCode::JMP_IF_Z},
    {PCode::CMP_GT, PCode::JMP_IF_LE0},
    {PCode::CMP_GE, PCode::JMP_IF_NEG},
    {PCode::CMP_LT, PCode::JMP_IF_GE0},
    {PCode::CMP_LE, PCode::JMP_IF_GT0},
    {PCode::CMP_ULT, PCode::JMP_L},
    {PCode::CMP_UGE, PCode::NONE},
}};

// The run-time routine that returns the caller's argument count from CL,
// which a call of it must therefore leave alone.
constexpr const char* kArgCountRoutine = "MIVOARGC";

[[nodiscard]] bool is_arg_count_routine(SymbolRef callee) {
  if (callee == symbols::kNoSymbol) return false;
  const char* name = symbols::name(callee);
  const std::size_t length = std::strlen(kArgCountRoutine);
  return std::strncmp(name, kArgCountRoutine, length) == 0 &&
         static_cast<unsigned char>(name[length]) < 32;
}

// A PUSH_A whose code has been dropped again: the level its emit lowered
// goes back up.
void forget_push() {
  codegen::state.stack_level = add16(codegen::state.stack_level, 2);
}

// With a constant left operand: it is loaded into BX, scaled when the right
// one is a pointer to ints.
void arrange_constant_left(PCode op, ValueDescriptor& left, const ValueDescriptor& right) {
  if (left.constant_value == 0 && (op == PCode::CMP_EQ || op == PCode::CMP_NE)) {
    left.zero_mark = codegen::state.stage_position;
  }
  emit(PCode::LDW_B_I, shifted(left.constant_value, needs_scaling(op, right, left)));
}

// With the left operand pushed: a constant right operand costs no push (the
// push is dropped again); otherwise the left one is popped into BX.
void arrange_pushed_left(PCode op, StagePos start, ValueDescriptor& left,
                         const ValueDescriptor& right) {
  if (right.is_constant()) {
    if (right.constant_value == 0) left.zero_mark = start;
    drop_back(start);
    forget_push();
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
  if (needs_scaling(op, left, right) != 0) emit(PCode::DBL_A);
  if (needs_scaling(op, right, left) != 0) emit(PCode::DBL_B);
}

// Issues the operation; a difference of two int pointers becomes a count.
void issue_operation(PCode op, ValueDescriptor& left, const ValueDescriptor& right) {
  left.constant_type = DataType::TyNone;
  emit(op);
  if (op == PCode::SUB_AB && points_to_ints(left) && points_to_ints(right)) {
    emit(PCode::SWAP_AB);
    emit(PCode::LDW_A_I, 1);
    emit(PCode::SAR_BA);
  }
  left.last_op = op;
}

// What the result of the operation points to and which symbol it carries.
void describe_result(PCode op, ValueDescriptor& left, const ValueDescriptor& right) {
  if (codegen::pcode_role(op) == codegen::PCodeRole::RoCompare) {
    // A truth value is a plain number even when pointers were compared: it
    // is not scaled when added to, and it matches a number in "?:".
    left.pointer_type = DataType::TyNone;
  }
  if (op == PCode::ADD_AB || op == PCode::SUB_AB) {
    if (left.is_address() && right.is_address()) {
      left.pointer_type = DataType::TyNone;
    } else if (right.is_address()) {
      left.symbol = right.symbol;
      left.indirect_type = right.indirect_type;
      left.pointer_type = right.pointer_type;
    }
  }
  // A pointer keeps the symbol that gives its element type.
  if (left.is_address()) return;
  if (left.symbol == symbols::kNoSymbol || symbols::is_unsigned(symbol_type(right.symbol))) {
    left.symbol = right.symbol;
  }
}

}  // namespace

// --- Queries

DataType symbol_type(SymbolRef s) {
  return s == symbols::kNoSymbol ? DataType::TyNone : symbols::data_type(s);
}

Identity symbol_identity(SymbolRef s) {
  return s == symbols::kNoSymbol ? Identity::IdLabel : symbols::identity(s);
}

bool is_unsigned_value(const ValueDescriptor& d) {
  return d.is_address() || d.constant_type == DataType::TyUInt ||
         symbols::is_unsigned(symbol_type(d.symbol));
}

int needs_scaling(PCode op, const ValueDescriptor& p, const ValueDescriptor& q) {
  return (op == PCode::ADD_AB || op == PCode::SUB_AB) && points_to_ints(p) && !q.is_address() ? 1
                                                                                              : 0;
}

void drop_back(StagePos pos) {
  codegen::stage_end(pos, codegen::kNoPos);
}

// --- Loading, storing and testing

// Issues the one load that brings an lvalue's value into AX.
void fetch(const ValueDescriptor& d) {
  if (d.is_indirect()) {
    if (type_size(d.indirect_type) == 2) {
      emit(PCode::LDW_A_X, 0);
    } else if (symbols::is_unsigned(symbol_type(d.symbol))) {
      emit(PCode::LDUB_A_X, 0);
    } else {
      emit(PCode::LDB_A_X, 0);
    }
    return;
  }
  const DataType type = symbol_type(d.symbol);
  if (symbol_identity(d.symbol) == Identity::IdPointer || type_size(type) == 2) {
    emit(PCode::LDW_A_M, d.symbol);
  } else if (symbols::is_unsigned(type)) {
    emit(PCode::LDUB_A_M, d.symbol);
  } else {
    emit(PCode::LDB_A_M, d.symbol);
  }
}

// Issues the one store of AX (or AL) into the target; for an indirect target
// the address is in BX.
void store(const StoreTarget& target) {
  if (target.indirect_type != DataType::TyNone) {
    emit(type_size(target.indirect_type) == 1 ? PCode::STB_X_A : PCode::STW_X_A, 0);
    return;
  }
  const bool byte = symbol_identity(target.symbol) != Identity::IdPointer &&
                    type_size(symbol_type(target.symbol)) == 1;
  emit(byte ? PCode::STB_M_A : PCode::STW_M_A, target.symbol);
}

void load_value(bool lvalue, const ValueDescriptor& d) {
  if (lvalue) {
    fetch(d);
  } else if (d.is_constant()) {
    emit(PCode::LDW_A_I, d.constant_value);
  }
}

void load_and_jump(bool lvalue, PCode jump, std::int16_t label, const ValueDescriptor& d) {
  load_value(lvalue, d);
  emit(jump, label);
}

void save_target_address(const ValueDescriptor& d) {
  emit(PCode::PUSH_A);
  fetch(d);
}

void restore_target_address() {
  emit(PCode::POP_B);
}

void issue_logical_result(std::int16_t taken, std::int16_t jump_value, std::int16_t fall_value,
                          ValueDescriptor& d) {
  emit(PCode::LDW_A_I, fall_value);
  const std::int16_t end = symbols::new_label();
  emit(PCode::JMP_L, end);
  emit(PCode::LABEL, taken);
  emit(PCode::LDW_A_I, jump_value);
  emit(PCode::LABEL, end);
  d.indirect_type = DataType::TyNone;
  d.pointer_type = DataType::TyNone;
  d.drop_constant();
  d.zero_mark = codegen::kNoPos;
}

// A comparison with zero is dropped from the zero mark on and replaced by
// the row's jump; any other value is tested with JMP_IF_Z.
void jump_when_false(const ValueDescriptor& d, std::int16_t false_label) {
  const ZeroTest* row = nullptr;
  for (const ZeroTest& candidate : ZeroTestTable) {
    if (candidate.comparison == d.last_op) {
      row = &candidate;
      break;
    }
  }
  if (d.has_zero_mark() && row != nullptr) {
    drop_back(d.zero_mark);
    if (row->jump != PCode::NONE) emit(row->jump, false_label);
  } else {
    emit(PCode::JMP_IF_Z, false_label);
  }
}

// --- Primaries

// Every local is reached through its address from BP.
bool describe_local(SymbolRef s, ValueDescriptor& d) {
  const Identity id = symbols::identity(s);
  emit(PCode::ADDR_A_S, symbols::offset(s));
  d.symbol = s;
  d.indirect_type = symbols::data_type(s);
  if (id == Identity::IdArray) {
    d.pointer_type = symbols::data_type(s);
    return false;
  }
  if (id == Identity::IdPointer) {
    d.indirect_type = DataType::TyUInt;
    d.pointer_type = symbols::data_type(s);
  }
  return true;
}

bool describe_global(SymbolRef s, ValueDescriptor& d) {
  d.symbol = s;
  switch (symbols::identity(s)) {
    case Identity::IdFunction:
      return false;
    case Identity::IdArray:
      emit(PCode::ADDR_A_M, s);
      d.pointer_type = symbols::data_type(s);
      return false;
    case Identity::IdPointer:
      d.pointer_type = symbols::data_type(s);
      return true;
    default:
      return true;
  }
}

void load_function_address(ValueDescriptor& d) {
  emit(PCode::ADDR_A_M, d.symbol);
  d.symbol = symbols::kNoSymbol;
}

void load_constant(const ValueDescriptor& d) {
  emit(PCode::LDW_A_I, d.constant_value);
}

void load_literal_address(std::int16_t offset) {
  emit(PCode::ADDR_A_LIT, offset);
}

// --- Addresses, subscripts and indirection

// A global is addressed by name; the address of an indirect lvalue is in
// AX already.
void take_address(ValueDescriptor& d) {
  d.pointer_type = symbol_type(d.symbol);
  if (!d.is_indirect()) emit(PCode::ADDR_A_M, d.symbol);
}

void dereference(bool lvalue, ValueDescriptor& d) {
  if (lvalue) fetch(d);
  const DataType type = symbol_type(d.symbol);
  d.indirect_type = type == DataType::TyNone ? DataType::TyInt : type;
  d.pointer_type = DataType::TyNone;
  d.constant_type = DataType::TyNone;
  d.zero_mark = codegen::kNoPos;
  d.mark_address_in_ax();
}

// The base is in BX and the index in AX (or the index is a constant, whose
// code is dropped for an immediate offset).
void index_element(SymbolRef s, const ValueDescriptor& index, StagePos before, ValueDescriptor& d) {
  const bool words = type_size(symbol_type(s)) == 2;
  if (index.is_constant()) {
    drop_back(before);
    if (index.constant_value != 0) {
      const auto k = static_cast<std::uint16_t>(index.constant_value);
      emit(PCode::LDW_B_I, static_cast<std::int16_t>(words ? k << 1 : k));
      emit(PCode::ADD_AB);
    }
  } else {
    if (words) emit(PCode::DBL_A);
    emit(PCode::ADD_AB);
  }
  d.pointer_type = DataType::TyNone;
  d.indirect_type = symbol_type(s);
}

// The step is one element of a pointer's type, else 1.
void step_lvalue(PCode first, ValueDescriptor& d, PCode undo) {
  fetch(d);
  const std::int16_t step =
      d.is_address() ? static_cast<std::int16_t>(type_size(d.pointer_type)) : 1;
  emit(first, step);
  store(StoreTarget{d.symbol, d.indirect_type});
  if (undo != PCode::NONE) emit(undo, step);
}

// The value is changed in AX; a constant operand stays a constant with the
// changed value (its code is dropped by the enclosing level).
void apply_prefix_op(PCode op, ValueDescriptor& d) {
  emit(op);
  const auto v = static_cast<std::uint16_t>(d.constant_value);
  switch (op) {
    case PCode::NOT_A:
      d.constant_value = static_cast<std::int16_t>(~v);
      break;
    case PCode::LNOT_A:
      d.constant_value = v == 0 ? 1 : 0;
      break;
    default:
      d.constant_value = symbols::neg16(d.constant_value);
      break;
  }
  d.zero_mark = codegen::kNoPos;
}

// --- The call protocol

// The address is fetched from a pointer variable unless unary * left it in AX.
void load_call_address(SymbolRef s, bool lvalue, const ValueDescriptor& d) {
  if (s != symbols::kNoSymbol && lvalue && !d.address_in_ax()) fetch(d);
}

// By name, each value is pushed when computed; through AX, the address is
// pushed first and exchanged with each value as it is pushed.
void begin_argument(bool by_name) {
  if (!by_name) emit(PCode::PUSH_A);
}

void end_argument(bool by_name) {
  emit(by_name ? PCode::PUSH_A : PCode::SWAP_A_TOS);
}

void issue_call(SymbolRef callee, std::int16_t count) {
  if (!is_arg_count_routine(callee)) {
    emit(PCode::SET_ARGC, static_cast<std::int16_t>(count / 2));
  }
  if (callee != symbols::kNoSymbol) {
    emit(PCode::CALL_M, callee);
  } else {
    emit(PCode::CALL_A);
  }
  emit(PCode::ADJ_SP, add16(codegen::state.stack_level, count));
}

// Every function returns an int: the result of a call through a pointer
// variable is no address, so arithmetic on it must not scale.
void describe_call_result(ValueDescriptor& d) {
  d.drop_constant();
  d.symbol = symbols::kNoSymbol;
  d.pointer_type = DataType::TyNone;
  d.indirect_type = DataType::TyNone;
}

// --- The steps of a binary operation

bool save_left(ValueDescriptor& left) {
  left.zero_mark = codegen::kNoPos;
  if (left.is_constant()) return false;
  emit(PCode::PUSH_A);
  return true;
}

void arrange_operands(PCode op, bool pushed, StagePos start, ValueDescriptor& left,
                      const ValueDescriptor& right) {
  if (pushed) {
    arrange_pushed_left(op, start, left, right);
  } else {
    arrange_constant_left(op, left, right);
  }
}

// Two constants fold unless the processor would trap; then the right
// constant joins the left one in BX and the operation is left to run time.
void combine(PCode op, PCode uop, StagePos before, ValueDescriptor& left,
             const ValueDescriptor& right) {
  if (is_unsigned_value(left) || is_unsigned_value(right)) op = uop;
  std::int16_t folded = 0;
  if (left.is_constant() && right.is_constant()) {
    if (fold_constant(left.constant_value, op, right.constant_value, folded)) {
      left.constant_value = folded;
      drop_back(before);
      left.constant_type = right.constant_type;
    } else {
      emit(PCode::LDW_A_I, right.constant_value);
      issue_operation(op, left, right);
    }
  } else {
    issue_operation(op, left, right);
  }
  describe_result(op, left, right);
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
