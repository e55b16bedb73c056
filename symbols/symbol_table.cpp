// The symbol block: the local table (a stack) and the global table (a hash
// table), the field accessors and the search and insertion operations.
#include <bit>
#include <cstring>

#include "input/input.h"
#include "symbols/symbols.h"

namespace mivo::symbols {

SymbolsState state;

namespace {

constexpr int kGlobalStart = kLocalTableBytes;
constexpr int kGlobalProbeEnd = kGlobalStart + kGlobalModulus * kGlobalEntryBytes;
constexpr int kNameMax = 8;
static_assert(kGlobalStart + kGlobalSlots * kGlobalEntryBytes == kSymbolBlockBytes);

// Stands in for the entry of an invalid reference, so a stray kNoSymbol
// reads as an empty entry and writes go nowhere.
std::array<std::uint8_t, kGlobalEntryBytes> dummy_entry{};

std::uint8_t* entry(SymbolRef s) {
  if (s < 0 || s > kSymbolBlockBytes - kGlobalEntryBytes) {
    dummy_entry.fill(0);
    return dummy_entry.data();
  }
  return state.symbol_block.data() + s;
}

SymbolRef ref_of(const std::uint8_t* p) {
  return static_cast<SymbolRef>(p - state.symbol_block.data());
}

// Name characters are printable ASCII; anything else ends a name.
bool is_name_byte(char c) {
  return static_cast<signed char>(c) > ' ';
}

// Number of characters of a scanned name that an entry keeps.
int kept_length(const char* name) {
  int n = 0;
  while (n < kNameMax && is_name_byte(name[n])) ++n;
  return n;
}

// The fixed fields of an entry, shared by both tables.
void write_fields(std::uint8_t* e, Identity id, DataType type, Storage st, std::int16_t sz,
                  std::int16_t off) {
  e[0] = static_cast<std::uint8_t>(id);
  e[1] = static_cast<std::uint8_t>(type);
  e[2] = static_cast<std::uint8_t>(st);
  input::write_le(sz, e + 3, 2);
  input::write_le(off, e + 5, 2);
}

}  // namespace

Identity identity(SymbolRef s) {
  return static_cast<Identity>(entry(s)[0]);
}
DataType data_type(SymbolRef s) {
  return static_cast<DataType>(entry(s)[1]);
}
Storage storage(SymbolRef s) {
  return static_cast<Storage>(entry(s)[2]);
}
std::int16_t size(SymbolRef s) {
  return input::read_le(entry(s) + 3, 2);
}
std::int16_t offset(SymbolRef s) {
  return input::read_le(entry(s) + 5, 2);
}
const char* name(SymbolRef s) {
  return reinterpret_cast<const char*>(entry(s) + kNameOffset);
}
void set_identity(SymbolRef s, Identity v) {
  entry(s)[0] = static_cast<std::uint8_t>(v);
}
void set_data_type(SymbolRef s, DataType v) {
  entry(s)[1] = static_cast<std::uint8_t>(v);
}
void set_storage(SymbolRef s, Storage v) {
  entry(s)[2] = static_cast<std::uint8_t>(v);
}
void set_size(SymbolRef s, std::int16_t v) {
  input::write_le(v, entry(s) + 3, 2);
}
void set_offset(SymbolRef s, std::int16_t v) {
  input::write_le(v, entry(s) + 5, 2);
}

namespace {

bool global_lookup(const input::NameKey& key, std::uint8_t** slot) {
  std::uint8_t* const base = state.symbol_block.data();
  return input::hashed_lookup(key, base + kGlobalStart, kGlobalEntryBytes, kGlobalSlots,
                              base + kGlobalProbeEnd, kNameOffset, slot);
}

// The key bits of the n name characters at position.
std::uint64_t kept_bits(const std::uint8_t* position, int n) {
  const std::uint64_t bits = input::key_bits_at(position);
  return n >= kNameMax ? bits : bits & ((std::uint64_t{1} << (8 * n)) - 1);
}

}  // namespace

// The global entry of that name.
SymbolRef find_global(const input::NameKey& key) {
  std::uint8_t* slot = nullptr;
  return global_lookup(key, &slot) ? ref_of(slot) : kNoSymbol;
}

SymbolRef find_global(const char* name) {
  return find_global(input::name_key(name));
}

namespace {

// The chain of the local index for a name's key bits.
int local_chain(std::uint64_t bits) {
  constexpr int kChainBits = std::bit_width(static_cast<unsigned>(kLocalBuckets)) - 1;
  static_assert(1 << kChainBits == kLocalBuckets);
  return static_cast<int>((bits * 0x9E3779B97F4A7C15u) >> (64 - kChainBits));
}

// The key bits of a local entry's name.
std::uint64_t local_bits(SymbolRef entry) {
  const int n = next_local(entry) - 1 - (entry + kNameOffset);
  return kept_bits(state.symbol_block.data() + entry + kNameOffset, n);
}

// Puts the entry at the head of its chain: it is newer than every entry
// indexed.
void index_local(SymbolRef entry) {
  SymbolRef& newest = state.local_newest[static_cast<std::size_t>(local_chain(local_bits(entry)))];
  state.local_older[static_cast<std::size_t>(entry)] = newest;
  newest = entry;
}

}  // namespace

// The newest local entry of that name: the first in its chain whose name is
// the key's (its name_length byte stands right after the key's characters).
SymbolRef find_local(const input::NameKey& key) {
  if (key.bits == 0) return kNoSymbol;
  const int length = (std::bit_width(key.bits) + 7) / 8;
  const std::uint64_t mask =
      length >= kNameMax ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * length)) - 1;
  SymbolRef e = state.local_newest[static_cast<std::size_t>(local_chain(key.bits))];
  while (e != kNoSymbol) {
    const std::uint8_t* name = state.symbol_block.data() + e + kNameOffset;
    if ((input::key_bits_at(name) & mask) == key.bits && name[length] == length) return e;
    e = state.local_older[static_cast<std::size_t>(e)];
  }
  return kNoSymbol;
}

SymbolRef find_local(const char* name) {
  return find_local(input::name_key(name));
}

namespace {

SymbolRef add_global(const char* name, Identity id, DataType type, std::int16_t sz,
                     std::int16_t off, Storage st) {
  std::uint8_t* slot = nullptr;
  if (global_lookup(input::name_key(name), &slot)) return ref_of(slot);
  if (slot == nullptr) {
    input::report_error("global symbol table overflow");
    return kNoSymbol;
  }
  write_fields(slot, id, type, st, sz, off);
  std::memset(slot + kNameOffset, 0, kGlobalEntryBytes - kNameOffset);
  std::memcpy(slot + kNameOffset, name, static_cast<std::size_t>(kept_length(name)));
  return ref_of(slot);
}

SymbolRef add_local(const char* name, Identity id, DataType type, std::int16_t sz, std::int16_t off,
                    Storage st) {
  if (state.local_top > kLocalTableLimit) input::report_fatal("local symbol table overflow");
  std::uint8_t* const e = state.symbol_block.data() + state.local_top;
  const int n = kept_length(name);
  write_fields(e, id, type, st, sz, off);
  std::memcpy(e + kNameOffset, name, static_cast<std::size_t>(n));
  e[kNameOffset + n] = static_cast<std::uint8_t>(n);
  const SymbolRef added = state.local_top;
  state.local_top = add16(state.local_top, kNameOffset + n + 1);
  index_local(added);
  return added;
}

}  // namespace

// Enters a name: a global once (an existing entry is returned unchanged), a
// local always on top of the stack.
SymbolRef add_symbol(const char* name, Identity identity, DataType data_type, std::int16_t size,
                     std::int16_t offset, Table table, Storage storage) {
  if (table == Table::Global) return add_global(name, identity, data_type, size, offset, storage);
  return add_local(name, identity, data_type, size, offset, storage);
}

// The entry after a local one: just past the first byte below 32 from byte 7.
SymbolRef next_local(SymbolRef entry) {
  int p = entry + kNameOffset;
  while (p < kLocalTableBytes - 1 && state.symbol_block[static_cast<std::size_t>(p)] >= ' ') ++p;
  return static_cast<SymbolRef>(p + 1);
}

void for_each_global(void (*visit)(SymbolRef entry)) {
  for (int slot = 0; slot < kGlobalModulus; ++slot) {
    visit(static_cast<SymbolRef>(kGlobalStart + slot * kGlobalEntryBytes));
  }
}

void reset_locals() {
  state.local_top = 0;
  state.local_newest = kNoLocalChains;
}

// Drops the locals added since mark, moving statement labels down in order.
// The entries from mark on are newer than the rest, so they lead their
// chains: they are taken off there, and the labels kept are indexed again
// at their new places, oldest first.
void release_locals(std::int16_t mark) {
  for (int r = mark; r < state.local_top; r = next_local(static_cast<SymbolRef>(r))) {
    SymbolRef& newest = state.local_newest[static_cast<std::size_t>(
        local_chain(local_bits(static_cast<SymbolRef>(r))))];
    while (newest != kNoSymbol && newest >= mark) {
      newest = state.local_older[static_cast<std::size_t>(newest)];
    }
  }
  int w = mark;
  int r = mark;
  while (r < state.local_top) {
    const int n = next_local(static_cast<SymbolRef>(r));
    if (state.symbol_block[static_cast<std::size_t>(r)] ==
        static_cast<std::uint8_t>(Identity::IdLabel)) {
      std::memmove(state.symbol_block.data() + w, state.symbol_block.data() + r,
                   static_cast<std::size_t>(n - r));
      index_local(static_cast<SymbolRef>(w));
      w += n - r;
    }
    r = n;
  }
  state.local_top = static_cast<std::int16_t>(w);
}

void reset() {
  state = {};
}

}  // namespace mivo::symbols
