// Code generation and output: the PCodes with emit and the staging buffer,
// the template printer (which writes through the output primitives of
// output/), the peephole optimizer and the layout of the assembly file.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "symbols/symbols.h"

namespace mivo::codegen {

enum class PCode : std::uint16_t {
  NONE = 0,
#define PCODE(number, name, flags, role, preparation, stack, text) name = number,
#include "codegen/pcodes.def"
#undef PCODE
};
inline constexpr int kPCodeCount = 106;

// Flag bits of a PCode, read by the optimizer.
inline constexpr std::uint8_t FlReadsB = 0x01;       // the template reads BX
inline constexpr std::uint8_t FlWritesB = 0x02;      // sets BX without reading it
inline constexpr std::uint8_t FlReadsA = 0x08;       // reads AX
inline constexpr std::uint8_t FlWritesA = 0x10;      // sets AX without reading it
inline constexpr std::uint8_t FlPushes = 0x40;       // pushes one word
inline constexpr std::uint8_t FlCommutative = 0x80;  // AX and BX may be exchanged

// What a PCode is for (the role column of pcodes.def).
enum class PCodeRole : std::uint8_t {
  RoNone = 0,
  RoArith,
  RoCompare,
  RoLoad,
  RoStore,
  RoMove,
  RoControl,
  RoCall,
  RoData,
  RoOptimizer,
};
// How emit changes stack_level for a PCode.
enum class StackEffect : std::uint8_t {
  SkNone = 0,
  SkPush,   // falls by 2
  SkPop,    // rises by 2
  SkLevel,  // the operand is the new level; the change is passed on
};

[[nodiscard]] std::uint8_t pcode_flags(PCode p);
[[nodiscard]] PCodeRole pcode_role(PCode p);
// The PCode emit issues before p, NONE for none.
[[nodiscard]] PCode pcode_preparation(PCode p);
[[nodiscard]] StackEffect pcode_stack_effect(PCode p);
[[nodiscard]] const char* pcode_template(PCode p);
[[nodiscard]] const char* pcode_name(PCode p);

// One held PCode. The operand is a number, a label number or a SymbolRef.
struct StagedOp {
  PCode pcode;
  std::int16_t operand;
};

inline constexpr int kStagingOps = 200;
using StagePos = std::int16_t;
inline constexpr StagePos kNoPos = -1;

enum class Segment : std::uint8_t { SegNone = 0, SegData = 1, SegCode = 2 };

// The state of code generation, defined once; reset() is `state = {}`.
struct CodegenState {
  // The held PCodes of the open staging region.
  std::array<StagedOp, kStagingOps> staging_buffer{};
  // Next free StagedOp, kNoPos while staging is off; the scan position
  // during a flush.
  StagePos stage_position = kNoPos;
  // During a flush, the number of StagedOps being flushed.
  StagePos stage_end_mark = 0;
  // Offset of SP from BP in bytes.
  std::int16_t stack_level = 0;
  // Whether the value left in AX by the staged code is needed afterwards.
  bool value_used = true;
  // The segment open in the output.
  Segment current_segment = Segment::SegNone;
  // The internal label of the current function's literal pool, printed by <l>.
  std::int16_t literal_label = 0;
};
extern CodegenState state;

void emit(PCode pcode, std::int16_t operand = 0);
// Issues a PCode that moves SP for code that leaves early (return, break,
// continue); the code after it is compiled at the level it had.
void emit_keeping_level(PCode pcode, std::int16_t operand);
// A function's code begins with SP at BP: stack level 0.
void start_function_level();
// The level at which code goes on after code that has left the function
// (a block whose last statement is a return or a goto): set without code
// to move SP, which nothing reaches.
void resume_at_level(std::int16_t level);
void stage_begin(StagePos& before, StagePos& start);
void stage_end(StagePos before, StagePos start);
void stage_flush();
// The peephole pass at the flush's scan position.
void apply_rules();

// The template printer; it writes through the output primitives (output/).
void print_template(PCode pcode, std::int16_t operand);

// Assembly file layout.

void write_header();
void write_trailer();
void set_segment(Segment segment);
// PUBLIC line and label for the name.
void declare_public(const char* name, symbols::Identity identity);
void declare_external(const char* name, int element_size, symbols::Identity identity);
[[nodiscard]] const char* size_keyword(int element_size, symbols::Identity identity);
// The literal pool's bytes in use as data lines of bytes or words.
void dump_literals(std::span<const std::uint8_t> pool, int element_size);
void define_storage(int element_size, std::int16_t count);
void pointer_self_word();

// The start-up state: `state = {}`.
void reset();

}  // namespace mivo::codegen
