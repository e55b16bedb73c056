// The one operation behind every binary operator: the right operand is
// parsed between the operand layer's steps (arrangement, the choice of
// signed or unsigned PCodes, folding and the description of the result).
#include "expr/expr_internal.h"

namespace mivo::expr {

using codegen::PCode;
using codegen::StagePos;

// Compiles the right operand of a binary operator and issues or folds the
// operation; left describes the result. With op NONE the operands are only
// arranged (left in BX, right in AX).
void apply_binary(PCode op, PCode uop, Level right_level, ValueDescriptor& left,
                  ValueDescriptor& right) {
  StagePos before = codegen::kNoPos;
  StagePos start = codegen::kNoPos;
  codegen::stage_begin(before, start);
  const bool pushed = save_left(left);
  if (parse_level(right_level, right)) {
    fetch(right);
  }
  arrange_operands(op, pushed, start, left, right);
  if (op == PCode::NONE) {
    return;
  }
  combine(op, uop, before, left, right);
}

}  // namespace mivo::expr
