// Declarations: globals and externs with their data, function definitions
// with their argument declarations, and block-local declarations.
#pragma once

#include <cstdint>

#include "symbols/symbols.h"

namespace mivo::decl {

// Returns false, having consumed only blanks, when no type keyword begins the
// text and storage is StGlobal; otherwise compiles the declaration and its ';'.
bool declare_globals(symbols::Storage storage);
void define_function();
// The declarators of one local declaration, up to its ';'. block_bytes, the
// bytes of locals declared at the head of the block so far, grows by each.
void declare_locals(symbols::DataType type, std::int16_t& block_bytes);

void reset();

}  // namespace mivo::decl
