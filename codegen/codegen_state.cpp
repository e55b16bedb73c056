// Start-up state of code generation.
#include "codegen/codegen.h"

namespace mivo::codegen {

void reset() {
  staging_buffer.fill(StagedOp{PCode::NONE, 0});
  stage_position = kNoPos;
  stage_end_mark = 0;
  stack_level = 0;
  value_used = true;
  literal_label = 0;
  current_segment = Segment::SegNone;
}

}  // namespace mivo::codegen
