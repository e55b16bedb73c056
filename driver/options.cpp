// The option words of the command line.
#include <cctype>

#include "driver/driver.h"
#include "driver/driver_internal.h"
#include "output/output.h"
#include "platform/platform.h"
#include "symbols/symbols.h"

namespace mivo::driver {
namespace {

// The i-th character of the word, upper-cased; 0 for every position at or
// beyond the word's terminator, so short words are never read past their end.
[[nodiscard]] char option_char(const char* word, int i) {
  for (int k = 0; k < i; ++k) {
    if (word[k] == '\0') return '\0';
  }
  const auto c = static_cast<unsigned char>(word[i]);
  return static_cast<char>(std::toupper(c));
}

// A character with a code of 32 or less ends an option word.
[[nodiscard]] bool ends_word(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

[[noreturn]] void usage_error() {
  platform::write_string(platform::kStderr, "usage: mivo [file]... [-m] [-a] [-p] [-l#] [-no]\n");
  platform::end_run(7);
}

// Acts on one word that begins with '-' or '/'.
void apply_option(const char* word) {
  const char second = option_char(word, 1);
  const char third = option_char(word, 2);
  const char fourth = option_char(word, 3);
  if (second == 'L' && third >= '0' && third <= '9' && ends_word(fourth)) {
    output::options.listing_file = third - '0';
  } else if (second == 'N' && third == 'O' && ends_word(fourth)) {
    output::options.optimize_enabled = false;
  } else if (ends_word(third)) {
    if (second == 'A') {
      output::options.alarm_option = true;
    } else if (second == 'M') {
      output::options.monitor_option = true;
    } else if (second == 'P') {
      output::options.pause_option = true;
    } else {
      usage_error();
    }
  } else {
    usage_error();
  }
}

}  // namespace

// Reads every option word, wherever it stands among the file names, and sets
// the option state to its defaults first.
void parse_options() {
  symbols::state.label_counter = 0;
  output::options = {};
  for (int i = 1; i < state.word_count; ++i) {
    const char* word = state.words[i];
    if (word[0] == '-' || word[0] == '/') apply_option(word);
  }
}

}  // namespace mivo::driver
