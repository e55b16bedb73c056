// The preprocessor: builds clean_line from the raw lines (comments removed,
// white space squeezed, macro names replaced), applies the conditional
// directives and keeps the macro definitions.
#include <array>
#include <cstring>

#include "input/input.h"
#include "input/input_internal.h"

namespace mivo::input {

namespace {

// Searches the MacroTable; slot receives the entry found, or the free entry
// where the name would go, or nullptr when the table is full.
bool lookup_macro(const NameKey& key, std::uint8_t** slot) {
  return hashed_lookup(key, state.macro_names.data(), kMacroEntryBytes, kMacroSlots,
                       state.macro_names.data() + state.macro_names.size(), 0, slot);
}

}  // namespace

const std::uint8_t* find_macro(const NameKey& key) {
  if (key.bits == 0) return nullptr;
  std::uint8_t* slot = nullptr;
  return lookup_macro(key, &slot) ? slot : nullptr;
}

// Appends a character to clean_line; beyond 127 characters it is dropped
// and the line is marked too long.
void keep_char(char c) {
  if (state.clean_index < kCleanLineChars - 1) {
    state.line.clean_line[++state.clean_index] = c;
  } else {
    state.clean_overflow = true;
  }
}

// Appends a character to the macro texts; at the last byte the end stays
// put, so that define_macro can tell that the queue is full.
void append_macro_char(char c) {
  state.macro_texts[state.macro_text_end] = c;
  if (state.macro_text_end < kMacroTextStop) ++state.macro_text_end;
}

namespace {

// Opens a conditional on the name at the cursor: its lines are compiled
// when the name's being a macro is what the directive asks for.
void open_conditional(bool compile_if_defined) {
  ++state.if_depth;
  if (state.skip_depth != 0) return;  // already skipping at an outer level
  NameKey key;
  scan_name(state.macro_name_buffer, key);
  const bool defined = find_macro(key) != nullptr;
  if (defined != compile_if_defined) state.skip_depth = state.if_depth;
}

// Updates if_depth and skip_depth for a directive line; false when the line
// is not a conditional directive.
bool apply_conditional() {
  if (match_text("#ifdef")) {
    open_conditional(true);
    return true;
  }
  if (match_text("#ifndef")) {
    open_conditional(false);
    return true;
  }
  if (match_text("#else")) {
    if (state.if_depth == 0) {
      report_no_matching_if();
    } else if (state.skip_depth == state.if_depth) {
      state.skip_depth = 0;
    } else if (state.skip_depth == 0) {
      state.skip_depth = state.if_depth;
    }
    return true;
  }
  if (match_text("#endif")) {
    if (state.if_depth == 0) {
      report_no_matching_if();
    } else {
      if (state.skip_depth == state.if_depth) state.skip_depth = 0;
      --state.if_depth;
    }
    return true;
  }
  return false;
}

}  // namespace

// Reads raw lines until one is to be compiled: conditional directives are
// applied, skipped and blank lines dropped. Returns with the cursor on the
// line's first non-blank character, or with end_of_input set.
void next_active_line() {
  for (;;) {
    read_line();
    if (state.end_of_input) return;
    if (apply_conditional()) continue;
    if (state.skip_depth != 0) continue;
    if (state.line.cur_char != 0) return;  // the directive tests skipped the leading blanks
  }
}

namespace {

// True when a quote at the cursor closes the constant: an even run of
// backslashes (none included) stands right before it. The run cannot pass
// the opening quote.
[[nodiscard]] bool closes_constant(char quote) {
  if (state.line.cur_char != quote) return false;
  int backslashes = 0;
  for (int i = state.line.cursor - 1; i >= 0 && state.line.current_line[i] == '\\'; --i)
    ++backslashes;
  return backslashes % 2 == 0;
}

// Copies a string or character constant unchanged, quotes included.
void copy_constant(char quote, const char* message) {
  keep_char(static_cast<char>(take_char()));
  while (!closes_constant(quote)) {
    if (state.line.cur_char == 0) {
      report_error(message);
      break;
    }
    keep_char(static_cast<char>(take_char()));
  }
  take_char();
  keep_char(quote);
}

// Drops a comment (the cursor is on "/*"), reading further lines until
// "*/"; input that ends inside it ends the comment.
void skip_comment() {
  advance(2);
  while (!(state.line.cur_char == '*' && state.line.peek_char == '/')) {
    if (state.line.cur_char != 0) {
      advance(1);
    } else {
      next_active_line();
      if (state.end_of_input) return;
    }
  }
  advance(2);
}

// clean_line being built, with its index and overflow flag in locals; they
// go back to the input state around the cases that append with keep_char.
struct CleanWriter {
  char* out = state.line.clean_line.data();
  int index = state.clean_index;
  bool overflow = state.clean_overflow;

  void keep(char c) {
    if (index < kCleanLineChars - 1) {
      out[++index] = c;
    } else {
      overflow = true;
    }
  }
  void store() const {
    state.clean_index = index;
    state.clean_overflow = overflow;
  }
  void load() {
    index = state.clean_index;
    overflow = state.clean_overflow;
  }
};

// Copies the word at pos of the raw line s, or replaces it by its macro
// text; returns the position after what it used. Only 8 characters are
// looked up; a longer word that is no macro continues at its 9th
// character as a word of its own. A word whose first character begins no
// macro name (a digit begins none) is not looked up.
int copy_word(const char* s, int pos, CleanWriter& clean) {
  if (state.macro_initials[static_cast<std::uint8_t>(s[pos])] == 0) {
    // No lookup: the 8 characters go straight to clean_line.
    int length = 0;
    while (length < kNameBytes - 1 && is_name_char(static_cast<std::int8_t>(s[pos]))) {
      clean.keep(s[pos++]);
      ++length;
    }
    return pos;
  }
  int length = 0;
  NameKey key;
  while (length < kNameBytes - 1 && is_name_char(static_cast<std::int8_t>(s[pos]))) {
    const auto c = static_cast<std::uint8_t>(s[pos++]);
    state.macro_name_buffer[length] = static_cast<char>(c);
    key.bits |= static_cast<std::uint64_t>(c) << (8 * length);
    key.hash = static_cast<std::uint16_t>(2 * key.hash + c);
    ++length;
  }
  state.macro_name_buffer[length] = 0;
  const std::uint8_t* entry = find_macro(key);
  if (entry == nullptr) {
    for (int i = 0; i < length; ++i) clean.keep(state.macro_name_buffer[i]);
    return pos;
  }
  auto text = static_cast<std::uint16_t>(read_le(entry + kMacroTextIndex, 2));
  for (; text < kMacroTextBytes && state.macro_texts[text] != 0; ++text)
    clean.keep(state.macro_texts[text]);
  while (is_name_char(static_cast<std::int8_t>(s[pos]))) ++pos;
  return pos;
}

// What a byte is to a plain run of the preprocessor: part of a word, white
// space (one blank for a run of it), or the end of the run (the line's
// end, a constant, a comment, which the item-by-item loop takes).
constexpr std::uint8_t kRunName = 1;
constexpr std::uint8_t kRunWhite = 2;
constexpr std::uint8_t kRunStop = 4;
constexpr std::array<std::uint8_t, 256> kRunClass = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (c < 128 && kNameClass[byte] != 0) classes[byte] = kRunName;
    if (c != 0 && static_cast<std::int8_t>(byte) <= 32) classes[byte] = kRunWhite;
  }
  for (const char c : {'\0', '\n', '"', '\'', '/'}) classes[static_cast<std::uint8_t>(c)] = kRunStop;
  return classes;
}();

// Copies the plain run at pos of s as the item-by-item loop would: white
// space, words that begin no macro name (a word begins after another
// character and after every 8 name characters) and other characters.
// Returns the position of the byte that ends it. Only the end of the run
// branches: clean_line must have room for the rest of the raw line, which
// is one byte for each byte read at most.
int copy_plain_run(const char* s, int pos, CleanWriter& clean) {
  char* const out = clean.out;
  int index = clean.index;
  unsigned word = 0;   // name characters in a row, this one included
  unsigned white = 0;  // 1 after a white byte
  for (;;) {
    const auto c = static_cast<std::uint8_t>(s[pos]);
    const unsigned kind = kRunClass[c];
    word = (word + 1) & (0u - (kind & kRunName));
    const unsigned macro_word = state.macro_initials[c] & static_cast<unsigned>((word & 7) == 1);
    if (((kind & kRunStop) | macro_word) != 0) break;
    // A blank for white space, written by masks (a choice here would be
    // mispredicted at every change between words and blanks).
    const unsigned is_white = (kind & kRunWhite) >> 1;
    out[index + 1] = static_cast<char>(c ^ ((c ^ ' ') & (0u - is_white)));
    index += static_cast<int>(1 - (is_white & white));
    white = is_white;
    ++pos;
  }
  clean.index = index;
  return pos;
}

}  // namespace

// Makes clean_line the next line to compile, cursor at its start. While an
// #asm block is copied it only reads the next line. The loop keeps the
// cursor in a local and hands it back to the line buffer around the cases
// that scan with it (constants, comments) and before any message.
void preprocess_line() {
  if (!state.preprocess_on) {
    read_line();
    return;
  }
  state.line.current_line = state.line.raw_line.data();
  next_active_line();
  if (state.end_of_input) return;
  state.clean_index = -1;
  state.clean_overflow = false;
  CleanWriter clean;
  const char* s = state.line.current_line;
  int pos = state.line.cursor;
  for (;;) {
    // A raw line holds at most kRawLineChars: from pos on it adds at most
    // kRawLineChars - pos characters, which fit while index <= pos.
    static_assert(kRawLineChars <= kCleanLineChars - 1);
    if (clean.index <= pos) pos = copy_plain_run(s, pos, clean);
    const char c = s[pos];
    if (c == '\n' || c == 0) break;
    if (is_white_byte(c)) {
      // One blank for the run, the final newline included.
      clean.keep(' ');
      do {
        ++pos;
      } while (is_white_byte(s[pos]));
    } else if (c == '"' || c == '\'' || (c == '/' && s[pos + 1] == '*')) {
      state.line.cursor = pos;
      refresh_chars();
      clean.store();
      if (c == '"') {
        copy_constant('"', "no quote");
      } else if (c == '\'') {
        copy_constant('\'', "no apostrophe");
      } else {
        skip_comment();
      }
      clean.load();
      if (state.end_of_input) break;
      s = state.line.current_line;
      pos = state.line.cursor;
    } else if (is_name_char(static_cast<std::int8_t>(c))) {
      pos = copy_word(s, pos, clean);
    } else {
      clean.keep(c);
      ++pos;
    }
  }
  clean.store();
  if (!state.end_of_input) {
    state.line.cursor = pos;
    refresh_chars();
  }
  if (state.clean_overflow) report_error("line too long");
  state.line.clean_line[state.clean_index + 1] = 0;
  state.line.current_line = state.line.clean_line.data();
  restart_line();
}

// Handles the rest of a #define line (the cursor stands after the
// directive): the name, then the rest of the clean line as its text.
void define_macro() {
  NameKey key;
  if (!scan_name(state.macro_name_buffer, key)) {
    report_illegal_symbol();
    discard_line();
    return;
  }
  std::uint8_t* slot = nullptr;
  if (!lookup_macro(key, &slot)) {
    if (slot == nullptr) {
      report_error("macro name table full");
      return;
    }
    std::memset(slot, 0, kNameBytes);
    std::memcpy(slot, state.macro_name_buffer, std::strlen(state.macro_name_buffer));
    state.macro_initials[static_cast<std::uint8_t>(state.macro_name_buffer[0])] = 1;
  }
  write_le(static_cast<std::int16_t>(state.macro_text_end), slot + kMacroTextIndex, 2);
  while (at_white_space()) take_char();
  std::int16_t c;
  do {
    c = take_char();
    append_macro_char(static_cast<char>(c));
  } while (c != 0);
  if (state.macro_text_end >= kMacroTextStop) report_fatal("macro string queue full");
}

}  // namespace mivo::input
