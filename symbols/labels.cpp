// Internal label numbers.
#include "symbols/symbols.h"

namespace mivo::symbols {

// The next label number; the first of a run is 1.
std::int16_t new_label() {
  state.label_counter = static_cast<std::uint16_t>(state.label_counter + 1);
  return static_cast<std::int16_t>(state.label_counter);
}

}  // namespace mivo::symbols
