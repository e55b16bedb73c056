// The state of code generation and its reset.
#include "codegen/codegen.h"

namespace mivo::codegen {

CodegenState state;

void reset() {
  state = {};
}

}  // namespace mivo::codegen
