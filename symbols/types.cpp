// The type keywords of declarations, sizeof and arguments.
#include "input/input.h"
#include "symbols/symbols.h"

namespace mivo::symbols {

// char, int, unsigned; unsigned may be followed by char, by int or by neither.
bool match_type(DataType& type) {
  if (input::match_word("char")) {
    type = DataType::TyChar;
  } else if (input::match_word("int")) {
    type = DataType::TyInt;
  } else if (input::match_word("unsigned")) {
    if (input::match_word("char")) {
      type = DataType::TyUChar;
    } else {
      input::match_word("int");
      type = DataType::TyUInt;
    }
  } else {
    return false;
  }
  return true;
}

}  // namespace mivo::symbols
