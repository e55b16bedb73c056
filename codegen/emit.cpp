// emit and the staging buffer: PCodes are printed at once, or held while a
// staging region is open and printed (after the peephole pass) when the
// outermost region closes.
#include <array>

#include "codegen/codegen.h"
#include "input/input.h"
#include "output/output.h"

namespace mivo::codegen {

namespace {

using symbols::add16;
using symbols::sub16;

// What emit does besides storing a PCode: the one it issues first and the
// change to stack_level, by PCode number (NONE does neither), from the
// columns of pcodes.def.
struct EmitEffect {
  PCode preparation;
  StackEffect stack;
};
constexpr std::array<EmitEffect, kPCodeCount + 1> kEmitEffects = {{
    {PCode::NONE, StackEffect::SkNone},
#define PCODE(number, name, flags, role, preparation, stack, text) \
  {PCode::preparation, StackEffect::stack},
#include "codegen/pcodes.def"
#undef PCODE
}};

[[nodiscard]] const EmitEffect& emit_effect(PCode p) {
  const auto n = static_cast<std::size_t>(p);
  return kEmitEffects[n < kEmitEffects.size() ? n : 0];
}

// Keeps stack_level for the PCodes that move SP; returns the operand to use.
std::int16_t track_stack(PCode p, std::int16_t operand) {
  switch (emit_effect(p).stack) {
    case StackEffect::SkPush:
      state.stack_level = sub16(state.stack_level, 2);
      return operand;
    case StackEffect::SkPop:
      state.stack_level = add16(state.stack_level, 2);
      return operand;
    case StackEffect::SkLevel: {
      const std::int16_t change = sub16(operand, state.stack_level);
      state.stack_level = operand;
      return change;
    }
    case StackEffect::SkNone:
      return operand;
  }
  return operand;
}

}  // namespace

// Issues one PCode: prepares the registers, keeps stack_level, then prints
// it or holds it in the open staging region.
void emit(PCode pcode, std::int16_t operand) {
  const PCode preparation = emit_effect(pcode).preparation;
  if (preparation != PCode::NONE) emit(preparation, 0);
  operand = track_stack(pcode, operand);
  if (state.stage_position == kNoPos) {
    print_template(pcode, operand);
    return;
  }
  if (state.stage_position >= kStagingOps) {
    input::report_error("staging buffer overflow");
    return;
  }
  state.staging_buffer[static_cast<std::size_t>(state.stage_position)] = StagedOp{pcode, operand};
  ++state.stage_position;
}

void emit_keeping_level(PCode pcode, std::int16_t operand) {
  const std::int16_t level = state.stack_level;
  emit(pcode, operand);
  state.stack_level = level;
}

void start_function_level() {
  state.stack_level = 0;
}

void resume_at_level(std::int16_t level) {
  state.stack_level = level;
}

// Opens a region; before is the write position on entry (kNoPos when staging
// was off), start the position where the region begins.
void stage_begin(StagePos& before, StagePos& start) {
  before = state.stage_position;
  if (state.stage_position == kNoPos) state.stage_position = 0;
  start = state.stage_position;
}

// Closes a region: an inner one (before given) is dropped; the outermost is
// flushed when start is given and dropped otherwise.
void stage_end(StagePos before, StagePos start) {
  if (before != kNoPos) {
    state.stage_position = before;
    return;
  }
  if (start != kNoPos) stage_flush();
  state.stage_position = kNoPos;
}

// Optimizes and prints every held StagedOp in order.
void stage_flush() {
  state.stage_end_mark = state.stage_position;
  state.stage_position = 0;
  while (state.stage_position < state.stage_end_mark) {
    if (output::options.optimize_enabled) {
      apply_rules();
      if (state.stage_position >= state.stage_end_mark) break;
    }
    const StagedOp& op = state.staging_buffer[static_cast<std::size_t>(state.stage_position)];
    print_template(op.pcode, op.operand);
    ++state.stage_position;
  }
}

}  // namespace mivo::codegen
