// State and helpers shared by the .cpp files of the input subsystem; not
// part of its public interface.
#pragma once

#include <array>
#include <cstdint>

#include "input/input.h"

namespace mivo::input {

// Where the replacement text's index stands in a MacroTable entry.
inline constexpr int kMacroTextIndex = 9;
// macro_text_end never moves past this index; reaching it is fatal.
inline constexpr int kMacroTextStop = 2099;

// A raw line holds at most this many characters before its zero byte.
inline constexpr int kRawLineChars = 126;
// clean_line holds at most this many characters before its zero byte.
inline constexpr int kCleanLineChars = 127;
// Room for an include file name and its zero byte.
inline constexpr int kIncludeNameBytes = 30;

// Sets cur_char and peek_char from the character at the cursor.
void refresh_chars();
// White space as a byte of a line: 1-32, or 128-255 (negative as signed).
[[nodiscard]] inline bool is_white_byte(char c) {
  return c != 0 && static_cast<std::int8_t>(c) <= 32;
}
void next_active_line();
void keep_char(char c);
void append_macro_char(char c);
// The MacroTable entry for the name, or nullptr when it is not defined.
[[nodiscard]] const std::uint8_t* find_macro(const NameKey& key);

}  // namespace mivo::input
