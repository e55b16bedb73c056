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
// After '[': the dimension up to and including ']', 0 for empty brackets.
std::int16_t array_size();
// Reads one declarator into input::name_buffer; returns whether a name was read.
bool parse_declarator(symbols::DataType type, symbols::Identity array_identity,
                      symbols::Identity& identity, std::int16_t& size);
// The declarators of one local declaration, up to its ';'.
void declare_locals(symbols::DataType type);
// Steps over the type keywords char, int, unsigned, unsigned char and
// unsigned int and delivers their DataType; false (nothing but blanks
// consumed) when none begins the text.
[[nodiscard]] bool match_type(symbols::DataType& type);

void reset();

}  // namespace mivo::decl
