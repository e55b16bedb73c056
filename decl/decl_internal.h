// Operations shared by the .cpp files of the declarations subsystem; not part
// of its public interface.
#pragma once

#include <cstdint>

#include "symbols/symbols.h"

namespace mivo::decl {

// After '[': the dimension up to and including ']', 0 for empty brackets.
std::int16_t array_size();
// Reads one declarator into input::name_buffer; returns whether a name was read.
bool parse_declarator(symbols::DataType type, symbols::Identity array_identity,
                      symbols::Identity& identity, std::int16_t& size);
// The comma-separated declarators of one global or extern declaration.
void declare_global_list(symbols::DataType type, symbols::Storage storage);
// The data definition of one global object: label, initial values, zero fill.
void emit_global_data(int element_size, symbols::Identity identity, std::int16_t dimension);
// One initializer item into the LiteralPool; lowers the caller's remaining count.
void initializer_item(int element_size, symbols::Identity identity, std::int16_t& remaining);
// The declarators of one argument declaration, up to its ';'.
void declare_arguments(symbols::DataType type);

using symbols::add16;
using symbols::mul16;
using symbols::neg16;
using symbols::sub16;

}  // namespace mivo::decl
