// PCode table, template printer, emit and staging, and the file layout.
#include "codegen/codegen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "expr/expr.h"
#include "input/input.h"
#include "output/output.h"
#include "platform/platform.h"
#include "symbols/symbols.h"

namespace mivo::codegen {
namespace {

using symbols::Identity;

// Gives each test freshly reset modules and catches both output streams in strings. The modules
// keep their state in globals, so without the resets a test would inherit the stack level, symbols
// and staged ops of the one before it.
class CodegenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::reset();
    input::reset();
    symbols::reset();
    expr::reset();
    codegen::reset();
    output::options.output_file = platform::kStdout;
    // Off, so that tests see the ops as they were issued; the test of the peephole pass turns it
    // on for itself.
    output::options.optimize_enabled = false;
    // Templates end their lines with "\n"; this mode makes them the "\r\n" the tests expect.
    // Standard error is not switched, so its messages are matched with a plain "\n".
    platform::set_crlf(platform::kStdout, true);
    platform::set_stdout_sink(&out_);
    platform::set_stderr_sink(&err_);
  }
  void TearDown() override {
    // The sinks point into members that die with the fixture, so held text is flushed while they
    // are still attached, and only then are they detached.
    platform::flush(platform::kStdout);
    platform::flush(platform::kStderr);
    platform::set_stdout_sink(nullptr);
    platform::set_stderr_sink(nullptr);
    // The options are global and outlive the fixture, so the optimizer is switched back on for
    // whatever runs next in the process.
    output::options.optimize_enabled = true;
  }
  // Everything written to the output so far, and forget it.
  std::string take() {
    // Text may still be held by the platform layer, so it is pushed into the sink before the sink
    // is read.
    platform::flush(platform::kStdout);
    std::string text;
    // The swap leaves out_ empty but still attached, so the next call returns only what was
    // written in between.
    text.swap(out_);
    return text;
  }
  // Unlike take(), this forgets nothing: messages add up over the whole test.
  std::string errors() {
    platform::flush(platform::kStderr);
    return err_;
  }
  // Enters a global int of two bytes and returns its reference, which the templates that print a
  // name take as their operand in place of a number.
  static symbols::SymbolRef global(const char* name) {
    return symbols::add_symbol(name, Identity::IdVariable, symbols::DataType::TyInt, 2, 0,
                               symbols::Table::Global, symbols::Storage::StGlobal);
  }

  std::string out_;
  std::string err_;
};

// Lines joined with CR LF, each line ended.
std::string lines(std::initializer_list<const char*> items) {
  std::string s;
  for (const char* item : items) {
    s += item;
    s += "\r\n";
  }
  return s;
}

// Pins the numbers of three PCodes and sample entries of the flag, template and name columns. A
// row added or moved ahead of them shifts the numbers and fails here first.
TEST_F(CodegenTest, PCodeTableRows) {
  EXPECT_EQ(static_cast<int>(PCode::ADD_AB), 1);
  EXPECT_EQ(static_cast<int>(PCode::XOR_AB), 73);
  EXPECT_EQ(static_cast<int>(PCode::SUBW_X_I), 106);
  EXPECT_EQ(pcode_flags(PCode::ADD_AB), 0x89);
  EXPECT_EQ(pcode_flags(PCode::PUSH_A), FlPushes | FlReadsA);
  EXPECT_EQ(pcode_flags(PCode::MOV_B_A), FlReadsA | FlWritesB);
  EXPECT_EQ(pcode_flags(PCode::SUBW_X_I), FlReadsB);
  EXPECT_STREQ(pcode_template(PCode::ADJ_SP), "?ADD SP,<n>\n??");
  EXPECT_STREQ(pcode_template(PCode::SUBW_X_I), "SUB WORD PTR [BX],<n>\n");
  EXPECT_STREQ(pcode_name(PCode::LDW_A_X), "LDW_A_X");
  EXPECT_STREQ(pcode_name(PCode::NONE), "NONE");
  EXPECT_STREQ(pcode_template(PCode::NONE), "");
  // 107 comes right after SUBW_X_I at 106; a number without a row must give no flags.
  EXPECT_EQ(pcode_flags(static_cast<PCode>(107)), 0);
  // Starts at 1, the number of ADD_AB. NONE stays outside the loop, as its template is empty.
  for (int n = 1; n <= kPCodeCount; ++n) {
    const auto p = static_cast<PCode>(n);
    EXPECT_NE(pcode_template(p)[0], 0) << n;
  }
}

// The role and stack columns of the table against the templates they name:
// a comparison calls a routine that compares BX with AX, a PCode that moves
// the stack level pushes or pops a word.
TEST_F(CodegenTest, PCodeRolesAgreeWithTemplates) {
  int comparisons = 0;
  for (int n = 1; n <= kPCodeCount; ++n) {
    const auto p = static_cast<PCode>(n);
    const std::string text = pcode_template(p);
    if (pcode_role(p) == PCodeRole::RoCompare) {
      ++comparisons;
      // rfind limited to position 0 can match only at the start of the text, so this is a prefix
      // test.
      EXPECT_EQ(text.rfind("CALL __", 0), 0u) << pcode_name(p);
      EXPECT_EQ(pcode_flags(p) & (FlReadsA | FlReadsB), FlReadsA | FlReadsB) << pcode_name(p);
    }
    if (pcode_stack_effect(p) == StackEffect::SkPush) {
      EXPECT_EQ(text, "PUSH AX\n");
    }
    if (pcode_stack_effect(p) == StackEffect::SkPop) {
      EXPECT_EQ(text, "POP BX\n");
    }
  }
  // One for each of the ten comparison routines that the header declares, __eq to __ugt. The count
  // also keeps the loop from passing when no row carries the role.
  EXPECT_EQ(comparisons, 10);
  EXPECT_EQ(pcode_role(PCode::NONE), PCodeRole::RoNone);
  // A load through BX needs the address moved there from AX, and a subtraction needs its operands
  // exchanged, while an addition gives the same sum either way and needs nothing.
  EXPECT_EQ(pcode_preparation(PCode::LDW_A_X), PCode::MOV_B_A);
  EXPECT_EQ(pcode_preparation(PCode::SUB_AB), PCode::SWAP_AB);
  EXPECT_EQ(pcode_preparation(PCode::ADD_AB), PCode::NONE);
}

// One expansion to check. Rows that name a symbol list their operand as 0, because the reference
// of the new global replaces it.
struct TemplateCase {
  PCode pcode;
  std::int16_t operand;
  const char* symbol;  // when set, the operand is this global's SymbolRef
  const char* expected;
};

// Calls print_template directly, so no preparation is added: LDB_A_X prints no MOV BX,AX here.
// Many templates pick a form by whether the operand is zero, as in MOV AX,10 against XOR AX,AX,
// and a repeated line such as DEC AX is printed operand times, so 2 gives two lines and 0 or -3
// none.
TEST_F(CodegenTest, TemplateExpansion) {
  // Shows up in the ADDR_A_LIT row, where label 12 and offset 3 print as _12+3.
  state.literal_label = 12;
  const TemplateCase cases[] = {
      {PCode::LDW_A_I, -32768, nullptr, "MOV AX,-32768\r\n"},
      {PCode::LDW_A_I, 0, nullptr, "XOR AX,AX\r\n"},
      {PCode::LDW_A_I, 10, nullptr, "MOV AX,10\r\n"},
      {PCode::LDW_B_I, -1, nullptr, "MOV BX,-1\r\n"},
      {PCode::LDW_B_I, 0, nullptr, "XOR BX,BX\r\n"},
      {PCode::SET_ARGC, 2, nullptr, "MOV CL,2\r\n"},
      {PCode::SET_ARGC, 0, nullptr, "XOR CL,CL\r\n"},
      {PCode::LDB_A_X, 5, nullptr, "MOV AL,5[BX]\r\nCBW\r\n"},
      {PCode::LDB_A_X, 0, nullptr, "MOV AL,[BX]\r\nCBW\r\n"},
      {PCode::PUSH_S, -4, nullptr, "PUSH -4[BP]\r\n"},
      {PCode::ADJ_SP, 5, nullptr, "ADD SP,5\r\n"},
      {PCode::ADJ_SP, 0, nullptr, ""},
      {PCode::PLUS_N, 5, nullptr, "+5\r\n"},
      {PCode::PLUS_N, 0, nullptr, "\r\n"},
      {PCode::LEAVE, 5, nullptr, "MOV SP,BP\r\nPOP BP\r\nRET\r\n"},
      {PCode::LEAVE, 0, nullptr, "POP BP\r\nRET\r\n"},
      {PCode::DEC_A_N, 2, nullptr, "DEC AX\r\nDEC AX\r\n"},
      {PCode::DEC_A_N, 0, nullptr, ""},
      {PCode::DEC_A_N, -3, nullptr, ""},
      {PCode::INC_B_N, 1, nullptr, "INC BX\r\n"},
      {PCode::INC_A_N, 5, nullptr, "INC AX\r\nINC AX\r\nINC AX\r\nINC AX\r\nINC AX\r\n"},
      {PCode::CALL_M, 0, "count", "CALL _count\r\n"},
      {PCode::MOV_M_, 0, "x", "MOV _x"},
      {PCode::ADDR_B_M_, 0, "tab", "MOV BX,OFFSET _tab"},
      {PCode::COMMA_N, -7, nullptr, ",-7\r\n"},
      {PCode::ADDR_A_LIT, 3, nullptr, "MOV AX,OFFSET _12+3\r\n"},
      {PCode::LABEL, 7, nullptr, "_7:\r\n"},
      {PCode::LABEL_REF, 9, nullptr, "_9"},
      {PCode::JMP_IF_Z, 4, nullptr, "OR AX,AX\r\nJNE $+5\r\nJMP NEAR PTR _4\r\n"},
      {PCode::DW_ZEROS, 3, nullptr, " DW 3 DUP(0)\r\n"},
      {PCode::DB_OPEN, 0, nullptr, " DB "},
  };
  for (const TemplateCase& c : cases) {
    const std::int16_t operand = c.symbol != nullptr ? global(c.symbol) : c.operand;
    print_template(c.pcode, operand);
    EXPECT_EQ(take(), c.expected) << pcode_name(c.pcode) << " " << c.operand;
  }
}

// Through emit, the operand of ADJ_SP is the level wanted, and what gets printed is the difference
// from the current one. From 0 to -4 prints ADD SP,-4, asking for -4 again prints nothing, and
// going back to 0 prints ADD SP,4.
TEST_F(CodegenTest, AdjustAndLeaveKeepStackLevel) {
  emit(PCode::ADJ_SP, -4);
  EXPECT_EQ(take(), "ADD SP,-4\r\n");
  EXPECT_EQ(state.stack_level, -4);
  emit(PCode::ADJ_SP, -4);
  EXPECT_EQ(take(), "");
  emit(PCode::ADJ_SP, 0);
  EXPECT_EQ(take(), "ADD SP,4\r\n");
  EXPECT_EQ(state.stack_level, 0);

  // Set by hand, as if six bytes of locals were on the stack. LEAVE is given 0, yet it restores SP
  // because the level is not zero; it then clears the level, so the second LEAVE has only BP to
  // pop.
  state.stack_level = -6;
  emit(PCode::LEAVE, 0);
  EXPECT_EQ(take(), "MOV SP,BP\r\nPOP BP\r\nRET\r\n");
  EXPECT_EQ(state.stack_level, 0);
  emit(PCode::LEAVE, 0);
  EXPECT_EQ(take(), "POP BP\r\nRET\r\n");

  // A push lowers the level by 2 and a pop raises it by 2.
  emit(PCode::PUSH_A);
  EXPECT_EQ(state.stack_level, -2);
  emit(PCode::PUSH_A);
  emit(PCode::POP_B);
  EXPECT_EQ(state.stack_level, -2);
  emit(PCode::POP_B);
  EXPECT_EQ(state.stack_level, 0);
  // Neither op moves the level. ENTER sets BP after its push and the level counts from there;
  // SWAP_A_TOS pops one word and pushes one.
  emit(PCode::ENTER);
  emit(PCode::SWAP_A_TOS);
  EXPECT_EQ(state.stack_level, 0);
  EXPECT_EQ(take(), lines({"PUSH AX", "PUSH AX", "POP BX", "POP BX", "PUSH BP", "MOV BP,SP",
                           "POP BX", "XCHG AX,BX", "PUSH BX"}));
}

// The same kind of ops issued through emit, which puts the preparation first: MOV BX,AX before a
// load through BX, XCHG AX,BX before a subtraction, division or remainder. The operand still
// belongs to the op itself, as 3[BX] shows.
TEST_F(CodegenTest, PreparationsBeforeLoadsAndNonCommutativeOps) {
  const struct {
    PCode pcode;
    std::int16_t operand;
    const char* expected;
  } cases[] = {
      {PCode::LDW_A_X, 0, "MOV BX,AX\r\nMOV AX,[BX]\r\n"},
      {PCode::LDB_A_X, 3, "MOV BX,AX\r\nMOV AL,3[BX]\r\nCBW\r\n"},
      {PCode::LDUB_A_X, 0, "MOV BX,AX\r\nMOV AL,[BX]\r\nXOR AH,AH\r\n"},
      {PCode::SUB_AB, 0, "XCHG AX,BX\r\nSUB AX,BX\r\n"},
      {PCode::DIV_AB, 0, "XCHG AX,BX\r\nCWD\r\nIDIV BX\r\n"},
      {PCode::UDIV_AB, 0, "XCHG AX,BX\r\nXOR DX,DX\r\nDIV BX\r\n"},
      {PCode::MOD_AB, 0, "XCHG AX,BX\r\nCWD\r\nIDIV BX\r\nMOV AX,DX\r\n"},
      {PCode::UMOD_AB, 0, "XCHG AX,BX\r\nXOR DX,DX\r\nDIV BX\r\nMOV AX,DX\r\n"},
      {PCode::ADD_AB, 0, "ADD AX,BX\r\n"},
      {PCode::LDW_A_M_, 0, "MOV AX,_"},  // operand 0 is the first local: no name
  };
  for (const auto& c : cases) {
    emit(c.pcode, c.operand);
    EXPECT_EQ(take(), c.expected) << pcode_name(c.pcode);
  }
}

TEST_F(CodegenTest, StagedPreparationsAndAdjustmentsAreHeld) {
  StagePos before = 0;
  StagePos start = 0;
  stage_begin(before, start);
  // kNoPos as the earlier position tells that no region was open, so this one is the outermost and
  // starts at slot 0.
  EXPECT_EQ(before, kNoPos);
  EXPECT_EQ(start, 0);
  // With the level at -2, the later request for -6 must be held as a change of -4, which tells the
  // two numbers apart.
  state.stack_level = -2;
  emit(PCode::LDW_A_X, 4);
  emit(PCode::MOD_AB);
  emit(PCode::ADJ_SP, -6);
  // Three emits fill five slots, because each of the two preparations is held as an op of its own.
  EXPECT_EQ(state.stage_position, 5);
  EXPECT_EQ(take(), "");
  const PCode held[] = {PCode::MOV_B_A, PCode::LDW_A_X, PCode::SWAP_AB, PCode::MOD_AB,
                        PCode::ADJ_SP};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(state.staging_buffer[static_cast<std::size_t>(i)].pcode, held[i]) << i;
  }
  // The operand 4 goes with the load in slot 1, not with its preparation in slot 0.
  EXPECT_EQ(state.staging_buffer[1].operand, 4);
  EXPECT_EQ(state.staging_buffer[4].operand, -4);  // the change, not the new level
  // The level moves when an op is issued, not when it is printed, so that later adjustments in the
  // region start from the right value.
  EXPECT_EQ(state.stack_level, -6);
  // Ending the outermost region with its real start prints what was held. The preparations are
  // already in the buffer and appear once.
  stage_end(before, start);
  EXPECT_EQ(state.stage_position, kNoPos);
  EXPECT_EQ(take(), lines({"MOV BX,AX", "MOV AX,4[BX]", "XCHG AX,BX", "CWD", "IDIV BX", "MOV AX,DX",
                           "ADD SP,-4"}));
}

// Regions nest in one buffer: the inner one begins where the outer one has got to, and ending it
// moves the position back there, leaving the outer ops in place.
TEST_F(CodegenTest, DiscardedInnerRegionLosesOnlyItsOwnOps) {
  StagePos outer_before = 0, outer_start = 0, inner_before = 0, inner_start = 0;
  stage_begin(outer_before, outer_start);
  emit(PCode::LDW_A_I, 1);
  emit(PCode::PUSH_A);
  stage_begin(inner_before, inner_start);
  // Two outer ops are held, so 2 is both the position to return to and the start of the inner
  // region.
  EXPECT_EQ(inner_before, 2);
  EXPECT_EQ(inner_start, 2);
  emit(PCode::LDW_A_I, 2);
  emit(PCode::PUSH_A);
  // kNoPos in place of the start asks for the ops to be dropped, here the load of 2 and its push.
  stage_end(inner_before, kNoPos);
  EXPECT_EQ(state.stage_position, 2);
  EXPECT_EQ(state.stack_level, -4);  // dropping does not undo the push's count
  emit(PCode::LDW_A_I, 3);
  // A keeping end on an inner region also drops it.
  stage_begin(inner_before, inner_start);
  emit(PCode::LDW_A_I, 4);
  stage_end(inner_before, inner_start);
  emit(PCode::POP_B);
  EXPECT_EQ(take(), "");
  // Only the outermost end prints: the loads of 1 and 3 with the push and pop around them, while
  // the loads of 2 and 4 are gone.
  stage_end(outer_before, outer_start);
  EXPECT_EQ(take(), lines({"MOV AX,1", "PUSH AX", "MOV AX,3", "POP BX"}));
  EXPECT_EQ(state.stage_position, kNoPos);
}

// Dropping the outermost region must also switch staging off, or the following op would be held
// instead of printed.
TEST_F(CodegenTest, DiscardedOutermostRegionPrintsNothing) {
  StagePos before = 0, start = 0;
  stage_begin(before, start);
  emit(PCode::LDW_A_I, 1);
  stage_end(before, kNoPos);
  EXPECT_EQ(state.stage_position, kNoPos);
  EXPECT_EQ(take(), "");
  emit(PCode::LDW_A_I, 2);  // staging is off again: printed at once
  EXPECT_EQ(take(), "MOV AX,2\r\n");
}

TEST_F(CodegenTest, Op201IsReportedAndLostThe200AreFlushed) {
  StagePos before = 0, start = 0;
  stage_begin(before, start);
  // Each op loads a different number, so a lost, repeated or misplaced one would show in the
  // printed text.
  for (int i = 0; i < kStagingOps; ++i) emit(PCode::LDW_A_I, static_cast<std::int16_t>(i + 1));
  // Filling the very last slot is not yet an overflow; only the next op is.
  EXPECT_EQ(errors().find("staging buffer overflow"), std::string::npos);
  emit(PCode::LDW_A_I, 999);
  EXPECT_NE(errors().find("**** staging buffer overflow\n"), std::string::npos);
  // The lost op must not advance the position, which stays at the end of the buffer.
  EXPECT_EQ(state.stage_position, kStagingOps);
  stage_end(before, start);
  std::string expected;
  for (int i = 1; i <= kStagingOps; ++i) expected += "MOV AX," + std::to_string(i) + "\r\n";
  EXPECT_EQ(take(), expected);
}

// One mixed sequence of issues, used for the flush comparison below.
void issue_sample(symbols::SymbolRef x) {
  emit(PCode::ENTER);
  emit(PCode::ADJ_SP, -4);
  emit(PCode::LDW_A_M, x);
  emit(PCode::PUSH_A);
  emit(PCode::LDW_A_I, 7);
  emit(PCode::POP_B);
  // This op and the LDB_A_X below bring preparations with them, so the sample also covers ops that
  // emit adds by itself.
  emit(PCode::SUB_AB);
  emit(PCode::LDW_B_I, 1);
  emit(PCode::ADD_AB);
  emit(PCode::LDB_A_X, -2);
  emit(PCode::STW_M_A, x);
  emit(PCode::INC_A_N, 2);
  // Brings the level back to 0 after it went to -4, to -6 with the push and to -4 with the pop, so
  // a second run begins as the first did.
  emit(PCode::LEAVE, 0);
}

// Issues one sequence twice, first printed at once and then held and flushed, and expects the same
// text both times.
TEST_F(CodegenTest, FlushWithoutOptimizerPrintsWhatDirectEmitsPrint) {
  const symbols::SymbolRef x = global("x");
  issue_sample(x);
  const std::string direct = take();
  // Two empty texts would also compare equal, so the first must hold something.
  ASSERT_NE(direct, "");
  // The second run must start from the same level, or its ADJ_SP would print a different change.
  EXPECT_EQ(state.stack_level, 0);
  StagePos before = 0, start = 0;
  stage_begin(before, start);
  issue_sample(x);
  EXPECT_EQ(take(), "");
  stage_end(before, start);
  EXPECT_EQ(take(), direct);
  EXPECT_EQ(state.stack_level, 0);
}

// Adding a constant 1 through BX shrinks to INC AX when the pass is on.
TEST_F(CodegenTest, FlushRunsThePeepholePassWhenEnabled) {
  output::options.optimize_enabled = true;
  state.value_used = true;
  StagePos before = 0, start = 0;
  stage_begin(before, start);
  emit(PCode::LDW_B_I, 1);
  emit(PCode::ADD_AB);
  stage_end(before, start);
  EXPECT_EQ(take(), "INC AX\r\n");
  // The same two ops with the pass off come out as issued, so the shorter text above is the work
  // of the pass.
  output::options.optimize_enabled = false;
  stage_begin(before, start);
  emit(PCode::LDW_B_I, 1);
  emit(PCode::ADD_AB);
  stage_end(before, start);
  EXPECT_EQ(take(), "MOV BX,1\r\nADD AX,BX\r\n");
}

// The lines expected at the top of the output, in order. They end inside an open data segment, so
// a global that comes first needs no segment switch.
const char* const kHeader[] = {"CODE SEGMENT PUBLIC",
                               "ASSUME CS:CODE, SS:DATA, DS:DATA",
                               "extrn __eq: near",
                               "extrn __ne: near",
                               "extrn __le: near",
                               "extrn __lt: near",
                               "extrn __ge: near",
                               "extrn __gt: near",
                               "extrn __ule: near",
                               "extrn __ult: near",
                               "extrn __uge: near",
                               "extrn __ugt: near",
                               "extrn __lneg: near",
                               "extrn __switch: near",
                               "dw 0",
                               "CODE ENDS",
                               "DATA SEGMENT PUBLIC",
                               "dw 0"};

std::string header_text() {
  std::string s;
  for (const char* line : kHeader) s += std::string(line) + "\r\n";
  return s;
}

// With no symbols entered, the trailer has nothing to declare; it closes the data segment that the
// header left open and writes END.
TEST_F(CodegenTest, HeaderAndTrailerOfAnEmptyProgram) {
  write_header();
  EXPECT_EQ(take(), header_text());
  EXPECT_EQ(state.current_segment, Segment::SegData);
  write_trailer();
  EXPECT_EQ(take(), "DATA ENDS\r\nEND\r\n");
  EXPECT_EQ(state.current_segment, Segment::SegNone);
}

// The steps build on each other, each starting in the segment the last one left. A switch to the
// current segment prints nothing, a switch to another closes the old one first, and SegNone only
// closes. ASSUME is repeated whenever the code segment opens again.
TEST_F(CodegenTest, SegmentSwitches) {
  const struct {
    Segment to;
    const char* expected;
  } steps[] = {
      {Segment::SegCode, "CODE SEGMENT PUBLIC\r\nASSUME CS:CODE, SS:DATA, DS:DATA\r\n"},
      {Segment::SegCode, ""},
      {Segment::SegData, "CODE ENDS\r\nDATA SEGMENT PUBLIC\r\n"},
      {Segment::SegData, ""},
      {Segment::SegCode,
       "DATA ENDS\r\nCODE SEGMENT PUBLIC\r\nASSUME CS:CODE, SS:DATA, DS:DATA\r\n"},
      {Segment::SegNone, "CODE ENDS\r\n"},
      {Segment::SegNone, ""},
      {Segment::SegData, "DATA SEGMENT PUBLIC\r\n"},
      {Segment::SegNone, "DATA ENDS\r\n"},
  };
  for (const auto& step : steps) {
    set_segment(step.to);
    EXPECT_EQ(take(), step.expected) << static_cast<int>(step.to);
    EXPECT_EQ(state.current_segment, step.to);
  }
}

TEST_F(CodegenTest, PublicFunctionsAndVariables) {
  set_segment(Segment::SegData);
  // Throws away the lines of the switch, so that the next check sees only what the declaration
  // prints.
  take();
  // A function moves the output to the code segment and gets a finished label line with its colon.
  declare_public("main", Identity::IdFunction);
  EXPECT_EQ(take(), lines({"DATA ENDS", "CODE SEGMENT PUBLIC", "ASSUME CS:CODE, SS:DATA, DS:DATA",
                           "PUBLIC _main", "_main:"}));
  // A variable gets only its name, with the line left open; define_storage completes it to _x DW 1
  // DUP(0).
  declare_public("x", Identity::IdVariable);
  define_storage(2, 1);
  EXPECT_EQ(take(), lines({"CODE ENDS", "DATA SEGMENT PUBLIC", "PUBLIC _x", "_x DW 1 DUP(0)"}));
  declare_public("buf", Identity::IdArray);
  define_storage(1, 80);
  // A count of zero or less prints nothing at all, so these two calls add no line after the 80
  // bytes.
  define_storage(1, 0);
  define_storage(2, -3);
  EXPECT_EQ(take(), lines({"PUBLIC _buf", "_buf DB 80 DUP(0)"}));
  declare_public("p", Identity::IdPointer);
  // The assembler's $ is the address of the word itself, so $+2 makes the pointer refer to the
  // byte right after it.
  pointer_self_word();
  EXPECT_EQ(take(), lines({"PUBLIC _p", "_p DW $+2"}));
}

// A pointer is a WORD even when it points to one-byte items, and a function is NEAR whatever its
// size; only variables and arrays go by the size.
TEST_F(CodegenTest, ExternalsAndTheirSizeWords) {
  const struct {
    int size;
    Identity identity;
    const char* word;
    Segment segment;
  } cases[] = {
      {1, Identity::IdVariable, "BYTE", Segment::SegData},
      {1, Identity::IdArray, "BYTE", Segment::SegData},
      {1, Identity::IdPointer, "WORD", Segment::SegData},
      {2, Identity::IdVariable, "WORD", Segment::SegData},
      {2, Identity::IdArray, "WORD", Segment::SegData},
      {2, Identity::IdPointer, "WORD", Segment::SegData},
      {1, Identity::IdFunction, "NEAR", Segment::SegCode},
      {0, Identity::IdFunction, "NEAR", Segment::SegCode},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(size_keyword(c.size, c.identity), c.word);
    // Puts the output in the right segment beforehand, so that the declaration prints a single
    // line. The last part of the test leaves this out and expects the switch.
    set_segment(c.segment);
    take();
    declare_external("ext", c.size, c.identity);
    EXPECT_EQ(take(), std::string("EXTRN _ext:") + c.word + "\r\n");
  }
  set_segment(Segment::SegData);
  take();
  declare_external("f", 0, Identity::IdFunction);
  EXPECT_EQ(take(), lines({"DATA ENDS", "CODE SEGMENT PUBLIC", "ASSUME CS:CODE, SS:DATA, DS:DATA",
                           "EXTRN _f:NEAR"}));
}

// Replaces the contents of the literal pool, writing from its start and raising the size byte by
// byte.
void fill_pool(std::initializer_list<int> bytes) {
  expr::state.literal_size = 0;
  for (int b : bytes) {
    expr::state.literal_pool[static_cast<std::size_t>(expr::state.literal_size)] =
        static_cast<std::uint8_t>(b);
    ++expr::state.literal_size;
  }
}

// Exactly ten bytes must stay on one line with no empty line after it, and the eleventh opens a
// second one.
TEST_F(CodegenTest, LiteralBytesTenToALine) {
  fill_pool({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  dump_literals(expr::literal_bytes(), 1);
  EXPECT_EQ(take(), " DB 1,2,3,4,5,6,7,8,9,10\r\n");
  fill_pool({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  dump_literals(expr::literal_bytes(), 1);
  EXPECT_EQ(take(), " DB 1,2,3,4,5,6,7,8,9,10\r\n DB 11\r\n");
  fill_pool({104, 105, 0});
  dump_literals(expr::literal_bytes(), 1);
  EXPECT_EQ(take(), " DB 104,105,0\r\n");
  // Bytes print as signed values: 200 becomes 200 - 256 = -56, and 128 becomes -128.
  fill_pool({200, 255, 127, 128});
  dump_literals(expr::literal_bytes(), 1);
  EXPECT_EQ(take(), " DB -56,-1,127,-128\r\n");
  // An empty pool prints nothing, not even a bare DB.
  fill_pool({});
  dump_literals(expr::literal_bytes(), 1);
  EXPECT_EQ(take(), "");
}

// The low byte comes first: 0x2C, 0x01 is 0x012C, or 300, and 0x00, 0x80 is 0x8000, which prints
// as -32768.
TEST_F(CodegenTest, LiteralWordsLittleEndianAndSigned) {
  fill_pool({0x00, 0x80, 0xFF, 0xFF, 0x2C, 0x01, 0xFF, 0x7F});
  dump_literals(expr::literal_bytes(), 2);
  EXPECT_EQ(take(), " DW -32768,-1,300,32767\r\n");
  expr::state.literal_size = 0;
  // Each call adds two bytes, so the pool holds eleven words and the limit of ten to a line is met
  // by words too, not by bytes.
  for (int i = 1; i <= 11; ++i) expr::store_literal(static_cast<std::int16_t>(i * 100), 2);
  dump_literals(expr::literal_bytes(), 2);
  EXPECT_EQ(take(), " DW 100,200,300,400,500,600,700,800,900,1000\r\n DW 1100\r\n");
}

TEST_F(CodegenTest, PoolAfterAFunctionStartsWithItsLabel) {
  set_segment(Segment::SegCode);
  take();
  fill_pool({104, 105, 0});
  set_segment(Segment::SegData);
  // Prints _1 without ending the line, so the DB that follows lands behind the label.
  emit(PCode::LABEL_REF, 1);
  dump_literals(expr::literal_bytes(), 1);
  EXPECT_EQ(take(), lines({"CODE ENDS", "DATA SEGMENT PUBLIC", "_1 DB 104,105,0"}));
}

TEST_F(CodegenTest, TrailerDeclaresUndefinedFunctionsInSlotOrder) {
  using symbols::Storage;
  using symbols::Table;
  const auto T = symbols::DataType::TyInt;
  // Entered as global with size 2, this function counts as declared but not defined, whereas main
  // and def have size 0 and count as defined. The implicit puts is undefined despite its size 0.
  const symbols::SymbolRef gets =
      symbols::add_symbol("gets", Identity::IdFunction, T, 2, 0, Table::Global, Storage::StGlobal);
  const symbols::SymbolRef puts = symbols::add_symbol("puts", Identity::IdFunction, T, 0, 0,
                                                      Table::Global, Storage::StImplicit);
  symbols::add_symbol("main", Identity::IdFunction, T, 0, 0, Table::Global, Storage::StGlobal);
  symbols::add_symbol("x", Identity::IdVariable, T, 2, 0, Table::Global, Storage::StGlobal);
  // Neither an extern function nor the variable above may be listed by the trailer.
  symbols::add_symbol("ext", Identity::IdFunction, T, 2, 0, Table::Global, Storage::StExtern);
  symbols::add_symbol("def", Identity::IdFunction, T, 0, 0, Table::Global, Storage::StGlobal);
  // gets was entered first, yet puts must be printed first, because the trailer walks the table by
  // slot. The check guards the order expected below.
  ASSERT_LT(puts, gets);  // slot 119 before slot 182
  set_segment(Segment::SegData);
  take();
  write_trailer();
  EXPECT_EQ(take(), lines({"DATA ENDS", "CODE SEGMENT PUBLIC", "ASSUME CS:CODE, SS:DATA, DS:DATA",
                           "EXTRN _puts:NEAR", "EXTRN _gets:NEAR", "EXTRN __main:NEAR", "CODE ENDS",
                           "END"}));
}

// An implicit main is declared like other undefined functions. The extra __main line of the test
// above appears only when main is defined.
TEST_F(CodegenTest, TrailerWithoutADefinedMain) {
  symbols::add_symbol("main", Identity::IdFunction, symbols::DataType::TyInt, 0, 0,
                      symbols::Table::Global, symbols::Storage::StImplicit);
  set_segment(Segment::SegCode);
  take();
  write_trailer();
  EXPECT_EQ(take(), lines({"EXTRN _main:NEAR", "CODE ENDS", "END"}));
}

}  // namespace
}  // namespace mivo::codegen
