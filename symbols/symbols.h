// Symbol tables, internal labels and the control-statement stack.
//
// All names live in one 3500-byte block of packed SymbolEntry records: the
// LocalSymbolTable (a stack) in its first 300 bytes, the GlobalSymbolTable
// (a hash table of 200 slots of 16 bytes) in the rest. A symbol is referred to
// by its byte offset in that block (SymbolRef), a 16-bit value that code
// generation can carry in a StagedOp operand.
//
// Entry layout (multi-byte fields little-endian):
//   0 identity, 1 data_type, 2 storage, 3-4 size, 5-6 offset, 7.. name.
// Global names are followed by zero bytes; local names by one name_length byte.
#pragma once

#include <array>
#include <cstdint>

#include "input/input.h"
#include "symbols/arith16.h"

namespace mivo::symbols {

enum class Identity : std::uint8_t {
  IdLabel = 0,     // statement label; also an argument not yet declared
  IdVariable = 1,  // scalar variable
  IdArray = 2,
  IdPointer = 3,
  IdFunction = 4,
};

// The code shifted right by 2 is the element size; bit 0 means unsigned.
enum class DataType : std::uint8_t {
  TyNone = 0,
  TyChar = 4,
  TyUChar = 5,
  TyInt = 8,
  TyUInt = 9,
};

enum class Storage : std::uint8_t {
  StNone = 0,      // statement labels
  StAuto = 1,      // arguments and block locals, addressed from BP
  StGlobal = 2,    // defined here, made public
  StExtern = 3,    // declared extern
  StImplicit = 4,  // function called before any declaration
};

enum class Table : std::uint8_t { Global, Local };

[[nodiscard]] constexpr int element_size(DataType t) {
  return static_cast<int>(t) >> 2;
}
[[nodiscard]] constexpr bool is_unsigned(DataType t) {
  return (static_cast<int>(t) & 1) != 0;
}

inline constexpr int kSymbolBlockBytes = 3500;
inline constexpr int kLocalTableBytes = 300;
inline constexpr int kLocalTableLimit = 284;  // fill level above which no entry is added
inline constexpr int kGlobalEntryBytes = 16;
inline constexpr int kGlobalSlots = 200;
inline constexpr int kGlobalModulus = 199;
inline constexpr int kNameOffset = 7;

using SymbolRef = std::int16_t;
inline constexpr SymbolRef kNoSymbol = -1;

// The local table's index by name key: so many chains of entries, each
// newest first.
inline constexpr int kLocalBuckets = 64;
inline constexpr std::array<SymbolRef, kLocalBuckets> kNoLocalChains = [] {
  std::array<SymbolRef, kLocalBuckets> chains{};
  chains.fill(kNoSymbol);
  return chains;
}();

// Field access by reference.
[[nodiscard]] Identity identity(SymbolRef s);
[[nodiscard]] DataType data_type(SymbolRef s);
[[nodiscard]] Storage storage(SymbolRef s);
[[nodiscard]] std::int16_t size(SymbolRef s);
[[nodiscard]] std::int16_t offset(SymbolRef s);
// The name's characters; they end at the first byte below 32.
[[nodiscard]] const char* name(SymbolRef s);
void set_identity(SymbolRef s, Identity v);
void set_data_type(SymbolRef s, DataType v);
void set_storage(SymbolRef s, Storage v);
void set_size(SymbolRef s, std::int16_t v);
void set_offset(SymbolRef s, std::int16_t v);

// The searches take the key the scanner made of the name; the forms with
// text make the key of it first.
[[nodiscard]] SymbolRef find_global(const input::NameKey& key);
[[nodiscard]] SymbolRef find_global(const char* name);
[[nodiscard]] SymbolRef find_local(const input::NameKey& key);
[[nodiscard]] SymbolRef find_local(const char* name);
SymbolRef add_symbol(const char* name, Identity identity, DataType data_type, std::int16_t size,
                     std::int16_t offset, Table table, Storage storage);
[[nodiscard]] SymbolRef next_local(SymbolRef entry);
void reset_locals();
// Calls visit for every entry of the global table, in the order of its slots.
void for_each_global(void (*visit)(SymbolRef entry));
void release_locals(std::int16_t mark);

// Internal labels, numbered from 1 for the whole run.
std::int16_t new_label();

// The control-statement stack used by break and continue.
struct ControlFrame {
  std::int16_t entry_stack_level;  // stack_level when the statement began
  std::int16_t continue_label;     // 0 for a switch
  std::int16_t exit_label;
  // A do loop: continue goes to the condition, whose label is drawn at the
  // first continue (0 until then), so that a loop without one keeps its
  // label numbers.
  bool continue_at_condition = false;
  std::int16_t condition_label = 0;
};
inline constexpr int kControlFrames = 10;

// The state of the symbol tables, the labels and the control stack, defined
// once; reset() is `state = {}`.
struct SymbolsState {
  // Both symbol tables: locals in bytes 0-299, global slots after them.
  std::array<std::uint8_t, kSymbolBlockBytes> symbol_block{};
  // The local stack's fill level (offset of the next free byte).
  std::int16_t local_top = 0;
  // The index of the local stack: the newest entry of each chain, and for
  // each entry (by its offset) the next older one of its chain; kNoSymbol
  // ends a chain. An entry's chain is chosen by its name's key.
  std::array<SymbolRef, kLocalBuckets> local_newest = kNoLocalChains;
  std::array<SymbolRef, kLocalTableBytes> local_older{};
  // The number of the last internal label handed out; never reset within
  // a run.
  std::uint16_t label_counter = 0;
  // Frames of the open loops and switches.
  std::array<ControlFrame, kControlFrames> control_stack{};
  int control_top = 0;  // index of the next free frame
};
extern SymbolsState state;

// Fills the caller's frame with the stack level and two fresh labels and
// pushes a copy.
void push_control(ControlFrame& frame, std::int16_t stack_level);
void pop_control();
// The index of the frame just below position, or -1 after reporting
// "out of context" when there is none.
[[nodiscard]] int enclosing_frame(int position);

// Steps over the type keywords char, int, unsigned, unsigned char and
// unsigned int and delivers their DataType; false (nothing but blanks
// consumed) when none begins the text.
[[nodiscard]] bool match_type(DataType& type);

// The start-up state: `state = {}`.
void reset();

}  // namespace mivo::symbols
