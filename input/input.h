// Source input: line reading, include files, in-line assembly copying, the
// preprocessor, the scanner's questions and the diagnostics.
//
// There is no token stream. The parser works on the characters of the
// current line through one cursor; the operations below answer small
// questions about the text at the cursor and pull in new lines when the
// parser runs off the end of one.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/platform.h"

namespace mivo::input {

inline constexpr int kLineBytes = 128;
inline constexpr int kNameBytes = 9;  // 8 significant characters and a zero byte
// Include files read from include files, one inside the other: at most this
// many below the one the source file includes.
inline constexpr int kIncludeNestingLimit = 100;
// Include files opened, nested or one after the other, from one #include of the source
// file: files that include each other more than once would otherwise take time that
// doubles with each level.
inline constexpr int kIncludeOpensLimit = 1000;

// The two line buffers and the cursor through which every scan reads.
struct LineBuffer {
  std::array<char, kLineBytes> raw_line;    // the line as read (at most 126 chars)
  std::array<char, kLineBytes> clean_line;  // the preprocessed line (at most 127 chars)
  char* current_line;                       // raw_line or clean_line
  int cursor;                               // index of the next character to scan
  std::int16_t cur_char;                    // character at the cursor, 0 at line end
  std::int16_t peek_char;                   // the one after it, 0 when cur_char is 0
};

// MacroTable: 300 name entries of 11 bytes (name and zero bytes in 0-8, the
// 16-bit little-endian index of the replacement text in 9-10), and the texts.
inline constexpr int kMacroEntryBytes = 11;
inline constexpr int kMacroSlots = 300;
inline constexpr int kMacroTextBytes = 2100;

using NextInputHook = void (*)();

// The state of the input subsystem, defined once; reset() is `state = {}`
// (and current_line pointed at clean_line).
struct InputState {
  // The line buffers and the cursor, shared by every scan.
  LineBuffer line{};
  int source_file = platform::kNoHandle;   // handle of the main input, kNoHandle when closed
  int include_file = platform::kNoHandle;  // the include file being read, kNoHandle when none
  // The include files that include it, outermost first: when include_file
  // ends, reading resumes in the last of them after its #include line.
  std::array<int, kIncludeNestingLimit> outer_includes{};
  int outer_count = 0;
  // Include files opened since the source file's last #include.
  int include_opens = 0;
  bool end_of_input = false;               // set when no input file remains; never cleared
  bool preprocess_on = true;               // false only while an #asm block is copied
  // Scanner results and buffers.
  char name_buffer[kNameBytes]{};        // names of declarations, arguments, labels
  char macro_name_buffer[kNameBytes]{};  // names of #define, #ifdef, #ifndef
  std::int16_t operator_index = 0;       // position of the operator found by match_operator
  std::int16_t operator_length = 0;      // its length
  // Diagnostics: set when one is shown; quiets the rest of the statement.
  bool error_shown = false;
  // Macro definitions, kept for the whole run.
  std::array<std::uint8_t, kMacroSlots * kMacroEntryBytes> macro_names{};
  std::array<char, kMacroTextBytes> macro_texts{};
  int macro_text_end = 0;  // next free byte of macro_texts
  // Which bytes begin a macro name (1, names are never removed), so that a
  // word that begins otherwise needs no search.
  std::array<std::uint8_t, 256> macro_initials{};
  // Conditional compilation.
  int if_depth = 0;    // open #ifdef/#ifndef lines
  int skip_depth = 0;  // if_depth of the conditional being skipped, 0 when compiling
  // Building of clean_line.
  int clean_index = -1;         // index of the last character kept, -1 when empty
  bool clean_overflow = false;  // keep_char dropped a character of this line
  // Opens the next input when the source file has ended; null for none.
  NextInputHook next_input_hook = nullptr;
};
extern InputState state;

// Line input. When the source file has ended, read_line asks the hook to
// make the next input current (the driver installs it); without a hook the
// input ends there.
void set_next_input_hook(NextInputHook hook);
void read_line();
void advance(int n);
void restart_line();
std::int16_t take_char();
void discard_line();
void open_include();
void copy_asm_block();

// Preprocessor.
void preprocess_line();
void define_macro();

// Scanner. The questions asked most often answer at once in the common
// case, inline here; the rest of their work is in scanner.cpp.
//
// Frame address recorded by mark_stack_base, 0 while none is recorded.
extern std::uintptr_t stack_base;
// Stack depth beyond which check_free_memory ends the run.
inline constexpr std::uintptr_t kStackBudgetBytes = 1024 * 1024;
// Records the first frame address seen, or ends the run with status 1.
void stack_limit_reached(std::uintptr_t here);
// Ends the run with status 1 when the parser's recursion has gone deeper
// than the stack budget, before it can exhaust the real stack. Called once
// in each turn of every recursion of the parser: by the unary level (every
// expression nests through it) and by compile_statement (every statement).
[[gnu::always_inline]] inline void check_free_memory() {
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (stack_base == 0 || (here < stack_base && stack_base - here > kStackBudgetBytes)) {
    stack_limit_reached(here);
  }
}
// skip_blanks with a blank or the line's end at the cursor.
void skip_blank_run();
// Moves past white space; at the end of clean_line pulls in the next
// preprocessed line. A raw line is never left here.
[[gnu::always_inline]] inline void skip_blanks() {
  if (state.line.cur_char > 32) return;  // neither blank nor the line's end
  skip_blank_run();
}
[[nodiscard]] bool at_white_space();
std::int16_t fetch_char();
// A name as the tables compare it: its first 8 characters in the bytes of
// one word (the first in the lowest byte, zero bytes after the last), and
// name_hash of them. Two names are one when their words are equal; the
// word 0 (no name) matches none.
struct NameKey {
  std::uint64_t bits = 0;
  std::uint16_t hash = 0;
};
// Reads a name into buffer, keeping its first 8 characters, and gives its
// key; false with an empty name (and key) when no name starts at the cursor.
bool scan_name(char* buffer, NameKey& key);
bool scan_name(char* buffer);
// Whether a name stands at the cursor with the character c right after it;
// nothing moves.
[[nodiscard]] bool name_followed_by(char c);
[[nodiscard]] int prefix_length(const char* text, const char* literal);
// word_match_length once the first characters are equal.
[[nodiscard]] int word_match_length_rest(const char* a, const char* b, int maximum);
// The length of the common start of a and b (at most maximum characters),
// provided it ends at a word boundary in both; else 0. Different first
// characters match nothing, whatever follows them.
[[nodiscard, gnu::always_inline]] inline int word_match_length(const char* a, const char* b,
                                                               int maximum) {
  if (a[0] != b[0]) return 0;
  return word_match_length_rest(a, b, maximum);
}
// match_text and match_word once the first character has matched.
bool match_text_rest(const char* literal);
bool match_word_rest(const char* keyword);
// Steps over the literal when the text at the cursor begins with it; no
// word boundary is required after it.
[[gnu::always_inline]] inline bool match_text(const char* literal) {
  skip_blanks();
  if (state.line.current_line[state.line.cursor] != literal[0]) return false;
  return match_text_rest(literal);
}
// Steps over the keyword when it stands at the cursor as a whole word.
[[gnu::always_inline]] inline bool match_word(const char* keyword) {
  skip_blanks();
  if (state.line.current_line[state.line.cursor] != keyword[0]) return false;
  return match_word_rest(keyword);
}
// match_operator once an operator of the list begins with the character at
// the cursor.
bool match_operator_rest(const char* list);
// Finds which operator of the space-separated list stands at the cursor,
// unless it is followed by "=" or by its own last character (so "<" is not
// the start of "<<" or "<="). Sets operator_index and operator_length; the
// cursor does not move.
[[gnu::always_inline]] inline bool match_operator(const char* list) {
  state.operator_index = 0;
  skip_blanks();
  const char c = state.line.current_line[state.line.cursor];
  // No operator can match when the character is nowhere in the list.
  for (const char* p = list; *p != 0; ++p) {
    if (*p == c) return match_operator_rest(list);
  }
  return false;
}
[[nodiscard]] bool at_statement_end();
void skip_junk();
// The character classes: letters and "_" start a name, digits continue it.
inline constexpr std::array<std::uint8_t, 128> kNameClass = [] {
  std::array<std::uint8_t, 128> classes{};
  for (int c = 0; c < 128; ++c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') classes[c] = 2;
    if (c >= '0' && c <= '9') classes[c] = 1;
  }
  return classes;
}();
[[nodiscard]] inline bool is_name_start(std::int16_t c) {
  return c >= 0 && c < 128 && kNameClass[static_cast<std::size_t>(c)] == 2;
}
[[nodiscard]] inline bool is_name_char(std::int16_t c) {
  return c >= 0 && c < 128 && kNameClass[static_cast<std::size_t>(c)] != 0;
}
// The hash of a name's first 8 characters.
[[nodiscard]] std::uint16_t name_hash(const char* name);
// The key of a name given as text (not scanned): the name characters at its
// start. A text whose name goes on past 8 characters matches no entry, as
// in a comparison of the whole text.
[[nodiscard]] NameKey name_key(const char* text);
// The 8 bytes at position as the bits of a NameKey: one load, the first
// byte lowest on this little-endian host.
static_assert(std::endian::native == std::endian::little);
[[nodiscard]] inline std::uint64_t key_bits_at(const std::uint8_t* position) {
  std::uint64_t bits;
  std::memcpy(&bits, position, sizeof bits);
  return bits;
}
// Open-addressing search shared by the symbol and macro tables, whose
// entries hold a name of 8 characters followed by zero bytes at
// name_position. Returns true with the slot found; false with the first
// free slot met, or false with *slot null when every probed slot is taken.
bool hashed_lookup(const NameKey& key, std::uint8_t* table_start, int entry_size, int slot_count,
                   const std::uint8_t* probe_end, int name_position, std::uint8_t** slot);
bool hashed_lookup(const char* name, std::uint8_t* table_start, int entry_size, int slot_count,
                   const std::uint8_t* probe_end, int name_position, std::uint8_t** slot);
[[nodiscard]] std::int16_t read_le(const std::uint8_t* position, int count);
void write_le(std::int16_t value, std::uint8_t* position, int count);
// The characters at the cursor (for callers that save and restore the cursor).
[[nodiscard]] const char* text_at_cursor();
void set_cursor(int position);

// Diagnostics.
void report_error(const char* message);
void show_line(const char* text, int stream);
void print_marker(const char* message, int stream);
void require_token(const char* literal);
void require_semicolon();
void report_illegal_symbol();
void report_already_defined();
void report_must_be_lvalue();
void report_no_matching_if();
// Reports the message and ends the run with status 7.
[[noreturn]] void report_fatal(const char* message);

// Start-up state of line input, preprocessor (macros, conditionals), scanner
// and diagnostics: `state = {}`. Called by the driver before every run.
void reset();
// Records the stack position of the entry, from which check_free_memory
// measures how deep the parser's recursion has gone.
void mark_stack_base();

}  // namespace mivo::input
