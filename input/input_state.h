// State and helpers shared by the .cpp files of the input subsystem; not
// part of its public interface.
#pragma once

#include <array>
#include <cstdint>

#include "input/input.h"

namespace mivo::input {

// MacroTable: 300 name entries of 11 bytes (name and zero bytes in 0-8, the
// 16-bit little-endian index of the replacement text in 9-10).
inline constexpr int kMacroEntryBytes = 11;
inline constexpr int kMacroSlots = 300;
inline constexpr int kMacroTextIndex = 9;
inline constexpr int kMacroTextBytes = 2100;
// macro_text_end never moves past this index; reaching it is fatal.
inline constexpr int kMacroTextStop = 2099;

// A raw line holds at most this many characters before its zero byte.
inline constexpr int kRawLineChars = 126;
// clean_line holds at most this many characters before its zero byte.
inline constexpr int kCleanLineChars = 127;
// Room for an include file name and its zero byte.
inline constexpr int kIncludeNameBytes = 30;
// Include files opened one from another without returning to the source file.
inline constexpr int kIncludeChainLimit = 100;
// Stack depth beyond which check_free_memory ends the run.
inline constexpr std::uintptr_t kStackBudgetBytes = 1024 * 1024;

// Macro definitions, kept for the whole run.
extern std::array<std::uint8_t, kMacroSlots * kMacroEntryBytes> macro_names;
extern std::array<char, kMacroTextBytes> macro_texts;
extern int macro_text_end;  // next free byte of macro_texts

// Conditional compilation.
extern int if_depth;    // open #ifdef/#ifndef lines
extern int skip_depth;  // if_depth of the conditional being skipped, 0 when compiling

// Building of clean_line.
extern int clean_index;      // index of the last character kept, -1 when empty
extern bool clean_overflow;  // keep_char dropped a character of this line

// Number of #include replacements since reading last returned to the source file.
extern int include_chain;

// Opens the next input when the source file has ended; null for none.
extern NextInputHook next_input_hook;

// Frame address recorded by mark_stack_base, 0 while none is recorded.
extern std::uintptr_t stack_base;

// Sets cur_char and peek_char from the character at the cursor.
void refresh_chars();
void next_active_line();
void keep_char(char c);
void append_macro_char(char c);
// The MacroTable entry for the name, or nullptr when it is not defined.
[[nodiscard]] const std::uint8_t* find_macro(const char* name);

}  // namespace mivo::input
