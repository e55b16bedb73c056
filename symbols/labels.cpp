// Internal label numbers.
#include "symbols/symbols.h"

namespace mivo::symbols {

// The next label number; the first of a run is 1.
std::int16_t new_label() {
  label_counter = static_cast<std::uint16_t>(label_counter + 1);
  return static_cast<std::int16_t>(label_counter);
}

}  // namespace mivo::symbols
