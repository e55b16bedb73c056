// emit and the staging buffer: PCodes are printed at once, or held while a
// staging region is open and printed (after the peephole pass) when the
// outermost region closes.
#include "codegen/codegen.h"
#include "input/input.h"
#include "output/output.h"

namespace mivo::codegen {

namespace {

using symbols::add16;
using symbols::sub16;

// Keeps stack_level for the PCodes that move SP; returns the operand to use.
std::int16_t track_stack(PCode p, std::int16_t operand) {
  switch (pcode_stack_effect(p)) {
    case StackEffect::SkPush:
      stack_level = sub16(stack_level, 2);
      return operand;
    case StackEffect::SkPop:
      stack_level = add16(stack_level, 2);
      return operand;
    case StackEffect::SkLevel: {
      const std::int16_t change = sub16(operand, stack_level);
      stack_level = operand;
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
  const PCode preparation = pcode_preparation(pcode);
  if (preparation != PCode::NONE) emit(preparation, 0);
  operand = track_stack(pcode, operand);
  if (stage_position == kNoPos) {
    print_template(pcode, operand);
    return;
  }
  if (stage_position >= kStagingOps) {
    input::report_error("staging buffer overflow");
    return;
  }
  staging_buffer[static_cast<std::size_t>(stage_position)] = StagedOp{pcode, operand};
  ++stage_position;
}

void emit_keeping_level(PCode pcode, std::int16_t operand) {
  const std::int16_t level = stack_level;
  emit(pcode, operand);
  stack_level = level;
}

void start_function_level() {
  stack_level = 0;
}

void resume_at_level(std::int16_t level) {
  stack_level = level;
}

// Opens a region; before is the write position on entry (kNoPos when staging
// was off), start the position where the region begins.
void stage_begin(StagePos& before, StagePos& start) {
  before = stage_position;
  if (stage_position == kNoPos) stage_position = 0;
  start = stage_position;
}

// Closes a region: an inner one (before given) is dropped; the outermost is
// flushed when start is given and dropped otherwise.
void stage_end(StagePos before, StagePos start) {
  if (before != kNoPos) {
    stage_position = before;
    return;
  }
  if (start != kNoPos) stage_flush();
  stage_position = kNoPos;
}

// Optimizes and prints every held StagedOp in order.
void stage_flush() {
  stage_end_mark = stage_position;
  stage_position = 0;
  while (stage_position < stage_end_mark) {
    if (output::options.optimize_enabled) {
      apply_rules();
      if (stage_position >= stage_end_mark) break;
    }
    const StagedOp& op = staging_buffer[static_cast<std::size_t>(stage_position)];
    print_template(op.pcode, op.operand);
    ++stage_position;
  }
}

}  // namespace mivo::codegen
