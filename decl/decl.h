// Declarations: globals and externs with their data, function definitions
// with their argument declarations, and block-local declarations.
#pragma once

#include "symbols/symbols.h"

namespace mivo::decl {

// Returns false, having consumed only blanks, when no type keyword begins the
// text and storage is StGlobal; otherwise compiles the declaration and its ';'.
bool declare_globals(symbols::Storage storage);
void define_function();
// The declarators of one local declaration, up to its ';'.
void declare_locals(symbols::DataType type);
// Steps over the type keywords char, int, unsigned, unsigned char and
// unsigned int and delivers their DataType; false (nothing but blanks
// consumed) when none begins the text.
[[nodiscard]] bool match_type(symbols::DataType& type);

void reset();

}  // namespace mivo::decl
