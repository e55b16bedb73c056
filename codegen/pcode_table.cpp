// The PCode table: name, flag byte, role, preparation, stack effect and
// template of every code-generation operation, built from pcodes.def.
#include <cstddef>

#include "codegen/codegen.h"

namespace mivo::codegen {

namespace {

struct PCodeRow {
  int number;
  const char* name;
  std::uint8_t flags;
  PCodeRole role;
  PCode preparation;
  StackEffect stack;
  const char* text;
};

using enum PCodeRole;
using enum StackEffect;

constexpr std::array<PCodeRow, kPCodeCount> kPCodeTable = {{
#define PCODE(number, name, flags, role, preparation, stack, text) \
  {number, #name, flags, role, PCode::preparation, stack, text},
#include "codegen/pcodes.def"
#undef PCODE
}};

constexpr bool rows_numbered_in_order() {
  for (std::size_t i = 0; i < kPCodeTable.size(); ++i) {
    if (kPCodeTable[i].number != static_cast<int>(i) + 1) return false;
  }
  return true;
}
static_assert(rows_numbered_in_order(), "pcodes.def rows must be numbered 1..106 without gaps");

constexpr std::uint8_t kUnusedFlagBits = 0x24;
constexpr bool no_unused_flag_bits() {
  for (const PCodeRow& row : kPCodeTable) {
    if ((row.flags & kUnusedFlagBits) != 0) return false;
  }
  return true;
}
static_assert(no_unused_flag_bits(), "flag bits 0x04 and 0x20 are never set");

// Only the optimizer makes the PCodes from 74 on.
constexpr int kFirstOptimizerPCode = 74;
constexpr bool optimizer_rows_at_the_end() {
  for (const PCodeRow& row : kPCodeTable) {
    if ((row.role == RoOptimizer) != (row.number >= kFirstOptimizerPCode)) return false;
  }
  return true;
}
static_assert(optimizer_rows_at_the_end(), "the rows from 74 on, and only they, are RoOptimizer");

// A preparation is a plain register move: it needs none itself and leaves
// stack_level alone.
constexpr bool preparations_are_plain() {
  for (const PCodeRow& row : kPCodeTable) {
    if (row.preparation == PCode::NONE) continue;
    const PCodeRow& first = kPCodeTable[static_cast<std::size_t>(row.preparation) - 1];
    if (first.preparation != PCode::NONE || first.stack != SkNone || first.role != RoMove) {
      return false;
    }
  }
  return true;
}
static_assert(preparations_are_plain(), "a preparation must be a plain register move");

// The row of a PCode, or null for NONE and numbers out of range.
const PCodeRow* row_of(PCode p) {
  const int n = static_cast<int>(p);
  if (n < 1 || n > kPCodeCount) return nullptr;
  return &kPCodeTable[static_cast<std::size_t>(n - 1)];
}

}  // namespace

// The flag byte of a PCode; 0 for NONE.
std::uint8_t pcode_flags(PCode p) {
  const PCodeRow* row = row_of(p);
  return row != nullptr ? row->flags : 0;
}

// The role of a PCode; RoNone for NONE.
PCodeRole pcode_role(PCode p) {
  const PCodeRow* row = row_of(p);
  return row != nullptr ? row->role : RoNone;
}

PCode pcode_preparation(PCode p) {
  const PCodeRow* row = row_of(p);
  return row != nullptr ? row->preparation : PCode::NONE;
}

StackEffect pcode_stack_effect(PCode p) {
  const PCodeRow* row = row_of(p);
  return row != nullptr ? row->stack : SkNone;
}

// The output template of a PCode; empty for NONE.
const char* pcode_template(PCode p) {
  const PCodeRow* row = row_of(p);
  return row != nullptr ? row->text : "";
}

// The PCode's name as written in pcodes.def, for messages and tests.
const char* pcode_name(PCode p) {
  const PCodeRow* row = row_of(p);
  return row != nullptr ? row->name : "NONE";
}

}  // namespace mivo::codegen
