// The hashed name search shared by the symbol table and the macro table.
#include "input/input.h"

namespace mivo::input {

namespace {
constexpr int kNameChars = kNameBytes - 1;
}

// h = 2h + c over the name's characters, in 16 bits. Only the first 8
// count, as everywhere else, so longer spellings of a name hash alike.
std::uint16_t name_hash(const char* name) {
  std::uint16_t h = 0;
  for (int i = 0; i < kNameChars && name[i] != 0; ++i) {
    const auto c = static_cast<std::uint16_t>(static_cast<signed char>(name[i]));
    h = static_cast<std::uint16_t>(2 * h + c);
  }
  return h;
}

// The name characters at the start of the text, as a scan would read them;
// a ninth one makes a name that equals no entry's (which keep 8).
NameKey name_key(const char* text) {
  NameKey key;
  key.hash = name_hash(text);
  int n = 0;
  for (; n < kNameChars && is_name_char(static_cast<std::int8_t>(text[n])); ++n) {
    key.bits |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(text[n])) << (8 * n);
  }
  if (n == kNameChars && is_name_char(static_cast<std::int8_t>(text[n]))) key.bits = 0;
  return key;
}

// Linear probing from the hashed slot, wrapping at probe_end; a slot is free
// while its first byte is 0.
bool hashed_lookup(const NameKey& key, std::uint8_t* table_start, int entry_size, int slot_count,
                   const std::uint8_t* probe_end, int name_position, std::uint8_t** slot) {
  std::uint8_t* const start = table_start + entry_size * (key.hash % (slot_count - 1));
  std::uint8_t* cur = start;
  while (*cur != 0) {
    if (key.bits != 0 && key_bits_at(cur + name_position) == key.bits) {
      *slot = cur;
      return true;
    }
    cur += entry_size;
    if (cur >= probe_end) cur = table_start;
    if (cur == start) {
      *slot = nullptr;
      return false;
    }
  }
  *slot = cur;
  return false;
}

bool hashed_lookup(const char* name, std::uint8_t* table_start, int entry_size, int slot_count,
                   const std::uint8_t* probe_end, int name_position, std::uint8_t** slot) {
  return hashed_lookup(name_key(name), table_start, entry_size, slot_count, probe_end,
                       name_position, slot);
}

}  // namespace mivo::input
