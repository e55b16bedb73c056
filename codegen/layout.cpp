// The frame of the assembly file: header, segment switches, PUBLIC and
// EXTRN lines, data lines and the trailer.
#include "codegen/codegen.h"
#include "input/input.h"
#include "output/output.h"

namespace mivo::codegen {

using output::print_decimal;
using output::print_line;
using output::print_name;
using output::print_string;
using output::put_char;

namespace {

constexpr std::array<const char*, 12> kRuntimeNames = {
    "extrn __eq: near",  "extrn __ne: near",  "extrn __le: near",   "extrn __lt: near",
    "extrn __ge: near",  "extrn __gt: near",  "extrn __ule: near",  "extrn __ult: near",
    "extrn __uge: near", "extrn __ugt: near", "extrn __lneg: near", "extrn __switch: near",
};

// Functions live in the code segment, everything else in the data segment.
Segment segment_for(symbols::Identity identity) {
  return identity == symbols::Identity::IdFunction ? Segment::SegCode : Segment::SegData;
}

// A function that must be declared external at the end: called before any
// declaration and never defined, or declared with a type keyword (a nonzero
// size) and never defined.
bool needs_external(symbols::SymbolRef s) {
  if (symbols::identity(s) != symbols::Identity::IdFunction) return false;
  const symbols::Storage st = symbols::storage(s);
  return st == symbols::Storage::StImplicit ||
         (st == symbols::Storage::StGlobal && symbols::size(s) != 0);
}

}  // namespace

// Opens the code segment with the run-time names, then the data segment.
void write_header() {
  set_segment(Segment::SegCode);
  for (const char* line : kRuntimeNames) print_line(line);
  print_line("dw 0");
  set_segment(Segment::SegData);
  print_line("dw 0");
}

// EXTRN lines for undefined functions, the start-up reference when main is
// defined, then the end of the file.
void write_trailer() {
  symbols::for_each_global([](symbols::SymbolRef s) {
    if (needs_external(s)) declare_external(symbols::name(s), 0, symbols::Identity::IdFunction);
  });
  const symbols::SymbolRef main_entry = symbols::find_global("main");
  if (main_entry != symbols::kNoSymbol &&
      symbols::storage(main_entry) == symbols::Storage::StGlobal) {
    declare_external("_main", 0, symbols::Identity::IdFunction);
  }
  set_segment(Segment::SegNone);
  print_line("END");
}

// Closes the open segment and opens the one asked for, unless it is open.
void set_segment(Segment segment) {
  if (segment == state.current_segment) return;
  if (state.current_segment == Segment::SegCode) print_line("CODE ENDS");
  if (state.current_segment == Segment::SegData) print_line("DATA ENDS");
  if (segment == Segment::SegCode) {
    print_line("CODE SEGMENT PUBLIC");
    print_line("ASSUME CS:CODE, SS:DATA, DS:DATA");
  }
  if (segment == Segment::SegData) print_line("DATA SEGMENT PUBLIC");
  state.current_segment = segment;
}

// PUBLIC line and label for the name; a data label's line is completed by
// the first data line.
void declare_public(const char* name, symbols::Identity identity) {
  set_segment(segment_for(identity));
  print_string("PUBLIC ");
  print_name(name);
  put_char('\n');
  print_name(name);
  if (identity == symbols::Identity::IdFunction) {
    put_char(':');
    put_char('\n');
  }
}

// EXTRN line for name in the segment its identity belongs to.
void declare_external(const char* name, int element_size, symbols::Identity identity) {
  set_segment(segment_for(identity));
  print_string("EXTRN ");
  print_name(name);
  put_char(':');
  print_string(size_keyword(element_size, identity));
  put_char('\n');
}

// BYTE for char objects, NEAR for functions, WORD for everything else.
const char* size_keyword(int element_size, symbols::Identity identity) {
  if (identity == symbols::Identity::IdFunction) return "NEAR";
  if (element_size == 1 && identity != symbols::Identity::IdPointer) return "BYTE";
  return "WORD";
}

// The literal pool as DB or DW lines of up to ten signed values.
void dump_literals(std::span<const std::uint8_t> pool, int element_size) {
  const int step = element_size == 1 ? 1 : 2;
  const auto end = static_cast<int>(pool.size());
  int k = 0;
  while (k < end) {
    output::poll_keyboard();
    emit(step == 1 ? PCode::DB_OPEN : PCode::DW_OPEN, 0);
    for (int on_line = 1;; ++on_line) {
      // A word that would reach past the collected bytes (an odd count of
      // string bytes in a word initializer) takes 0 as its high byte rather
      // than a byte left over from an earlier declaration.
      const bool partial = step == 2 && k + 1 >= end;
      print_decimal(partial ? static_cast<std::int16_t>(pool[static_cast<std::size_t>(k)])
                            : input::read_le(pool.data() + k, step));
      k += step;
      if (on_line == 10 || k >= end) break;
      put_char(',');
    }
    put_char('\n');
  }
}

// Zero-filled elements, nothing for a count of 0 or less.
void define_storage(int element_size, std::int16_t count) {
  if (count > 0) emit(element_size == 1 ? PCode::DB_ZEROS : PCode::DW_ZEROS, count);
}

// The word of a pointer initialized by a string: it holds the address of the
// string bytes written right after it.
void pointer_self_word() {
  print_line(" DW $+2");
}

}  // namespace mivo::codegen
