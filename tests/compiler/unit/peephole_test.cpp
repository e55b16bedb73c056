// The peephole optimizer: held StagedOps are rewritten by the rule table and
// printed by the real flush.
#include "codegen/peephole.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "codegen/codegen.h"
#include "codegen/peephole_rules.h"
#include "driver/driver.h"
#include "expr/expr.h"
#include "input/input.h"
#include "output/output.h"
#include "platform/platform.h"
#include "symbols/symbols.h"

namespace mivo::codegen {
namespace {

using enum PCode;
using symbols::DataType;
using symbols::Identity;
using symbols::SymbolRef;

// The global symbols the staged code refers to.
struct Syms {
  // These references travel as the operand of a StagedOp, in the same 16-bit slot that constants,
  // stack offsets and label numbers use, so nothing in an operand marks it as a symbol. Identity
  // and type decide which direct loads are allowed, which is why several symbols differ in nothing
  // else.
  SymbolRef x, y, g;     // int variables
  SymbolRef c, ch;       // char variables
  SymbolRef a;           // int array
  SymbolRef ca;          // char array
  SymbolRef ua;          // unsigned char array
  SymbolRef ip, cp, up;  // pointers to int, char, unsigned char
  SymbolRef f;           // function
};

// Each symbol gets the same 2 and 0, the same table and the same storage, so two symbols of a test
// differ only in name, identity and type. In the printed code the name carries a leading
// underscore: "x" comes out as _x.
SymbolRef add(const char* name, Identity id, DataType type) {
  return symbols::add_symbol(name, id, type, 2, 0, symbols::Table::Global,
                             symbols::Storage::StGlobal);
}

// Has to run after symbols::reset(), because the references returned are only good for the table
// they were added to. SetUp calls it anew for each test.
Syms make_symbols() {
  Syms s{};
  s.x = add("x", Identity::IdVariable, DataType::TyInt);
  s.y = add("y", Identity::IdVariable, DataType::TyInt);
  s.g = add("g", Identity::IdVariable, DataType::TyInt);
  s.c = add("c", Identity::IdVariable, DataType::TyChar);
  s.ch = add("ch", Identity::IdVariable, DataType::TyChar);
  s.a = add("a", Identity::IdArray, DataType::TyInt);
  s.ca = add("ca", Identity::IdArray, DataType::TyChar);
  s.ua = add("ua", Identity::IdArray, DataType::TyUChar);
  s.ip = add("ip", Identity::IdPointer, DataType::TyInt);
  s.cp = add("cp", Identity::IdPointer, DataType::TyChar);
  s.up = add("up", Identity::IdPointer, DataType::TyUChar);
  s.f = add("f", Identity::IdFunction, DataType::TyInt);
  return s;
}

// Narrows the operand to 16 bits, as the staging buffer holds it. Without an operand it is 0,
// which also suits a load through BX with no displacement: op(LDW_A_X) prints as [BX], while an
// operand of 6 prints as 6[BX].
StagedOp op(PCode p, int operand = 0) {
  return StagedOp{p, static_cast<std::int16_t>(operand)};
}

// One flushed sequence and what it must print.
struct Row {
  // Names the row in the failure trace, since all rows of a test run through the same comparison.
  const char* what;
  std::vector<StagedOp> ops;
  // Decides whether AX counts as live behind the last StagedOp. With false, LDW_A_I 5 and STW_M_A
  // x may shrink to MOV _x,5; with true the 5 has to stay in AX for whoever reads the value next.
  bool used;  // value_used
  // Compared character by character, with bare newlines because SetUp turns the CRLF translation
  // off. An empty text means that nothing of the sequence is left to print, as for ADD AX,0.
  std::string printed;
};

// The optimizer, the symbol table, the options and the output all work on global state, so the
// fixture brings each of them to a known start and catches standard output in out_. Tests either
// flush whole rows and compare the text, or use hold() and call the rule functions directly to
// look at the staging buffer itself.
class PeepholeTest : public ::testing::Test {
 protected:
  // The resets come first, so that the symbols are added to a fresh table and the options and the
  // sink set below are not undone by a later reset.
  void SetUp() override {
    platform::reset();
    input::reset();
    symbols::reset();
    expr::reset();
    codegen::reset();
    s_ = make_symbols();
    output::options.output_file = platform::kStdout;
    output::options.optimize_enabled = true;
    platform::set_crlf(platform::kStdout, false);
    platform::set_stdout_sink(&out_);
  }
  // Flushing before the sink is taken away keeps buffered text from reaching the real standard
  // output. The optimizer is switched on again because one test turns it off and the option
  // outlives the fixture.
  void TearDown() override {
    platform::flush(platform::kStdout);
    platform::set_stdout_sink(nullptr);
    output::options.optimize_enabled = true;
    codegen::reset();
  }

  // Holds the StagedOps as one staging region and flushes it; returns what
  // was printed.
  std::string flush(const std::vector<StagedOp>& ops, bool used) {
    hold(ops, used);
    // hold() leaves the position at 0, where the scan starts, but stage_flush expects the position
    // where the next StagedOp would be written. Left at 0, it would describe an empty region. For
    // three held StagedOps it becomes 3.
    state.stage_position =
        state.stage_end_mark;  // the write position, which stage_flush flushes up to
    stage_flush();
    // No region stays open between two rows; the next hold() sets both marks again.
    state.stage_position = kNoPos;
    platform::flush(platform::kStdout);
    std::string text;
    // The swap leaves out_ empty, so each row is compared with its own text alone.
    text.swap(out_);
    return text;
  }

  // Places the StagedOps with the scan position at 0 and the end mark after
  // them, as during a flush.
  static void hold(const std::vector<StagedOp>& ops, bool used) {
    // Only the first ops.size() entries are overwritten. Whatever an earlier region left behind
    // them stays, and the tests of the end mark depend on that. The sequence must fit in the
    // staging buffer, as its length is not checked here.
    for (std::size_t i = 0; i < ops.size(); ++i) state.staging_buffer[i] = ops[i];
    state.stage_position = 0;
    state.stage_end_mark = static_cast<StagePos>(ops.size());
    state.value_used = used;
  }

  // Flushes each row's StagedOps and compares what was printed.
  void check_rows(const std::vector<Row>& rows) {
    // A failing row does not stop the loop, so one run shows all rows that a changed rule affects.
    for (const Row& r : rows) {
      SCOPED_TRACE(r.what);
      EXPECT_EQ(flush(r.ops, r.used), r.printed);
    }
  }

  Syms s_;
  std::string out_;
};

// Folding the constant into the store leaves AX without the value, so it is allowed only when AX
// is dead afterwards. In the last row the region's value is used, yet the first store still folds:
// the load of 6 overwrites AX before anything reads it. Only the second store, whose value is the
// result, keeps its load.
TEST_F(PeepholeTest, ConstantStoreDependsOnValueUsed) {
  const Syms& s = s_;
  std::vector<Row> rows = {
      {"x = 5 as a statement", {op(LDW_A_I, 5), op(STW_M_A, s.x)}, false, "MOV _x,5\n"},
      {"x = 5 as a value", {op(LDW_A_I, 5), op(STW_M_A, s.x)}, true, "MOV AX,5\nMOV _x,AX\n"},
      {"x = 0", {op(LDW_A_I, 0), op(STW_M_A, s.x)}, false, "MOV _x,0\n"},
      {"c = 7 as a value", {op(LDW_A_I, 7), op(STB_M_A, s.c)}, true, "MOV AX,7\nMOV _c,AL\n"},
      {"x = 5 then AX read",
       {op(LDW_A_I, 5), op(STW_M_A, s.x), op(PUSH_A)},
       false,
       "MOV AX,5\nMOV _x,AX\nPUSH AX\n"},
      {"x = 5 then AX written",
       {op(LDW_A_I, 5), op(STW_M_A, s.x), op(LDW_A_I, 6), op(STW_M_A, s.y)},
       true,
       "MOV _x,5\nMOV AX,6\nMOV _y,AX\n"},
  };
  check_rows(rows);
}

// A byte store can encode only eight bits, so a constant outside -128..255 is cut to its low byte:
// 300 - 256 = 44, -200 + 256 = 56, and -129 (FF7F hex) gives 127. Constants inside the range are
// printed as they stand, which is why 255 and -128 are not turned into each other's form. A word
// store keeps all 16 bits.
TEST_F(PeepholeTest, ByteStoreOfConstantKeepsTheLowByte) {
  const Syms& s = s_;
  std::vector<Row> rows = {
      {"c = 300", {op(LDW_A_I, 300), op(STB_M_A, s.c)}, false, "MOV _c,44\n"},
      {"c = -200", {op(LDW_A_I, -200), op(STB_M_A, s.c)}, false, "MOV _c,56\n"},
      {"c = 256", {op(LDW_A_I, 256), op(STB_M_A, s.c)}, false, "MOV _c,0\n"},
      {"c = -129", {op(LDW_A_I, -129), op(STB_M_A, s.c)}, false, "MOV _c,127\n"},
      {"c = -32768", {op(LDW_A_I, -32768), op(STB_M_A, s.c)}, false, "MOV _c,0\n"},
      {"c = 255", {op(LDW_A_I, 255), op(STB_M_A, s.c)}, false, "MOV _c,255\n"},
      {"c = -128", {op(LDW_A_I, -128), op(STB_M_A, s.c)}, false, "MOV _c,-128\n"},
      {"c = 65", {op(LDW_A_I, 65), op(STB_M_A, s.c)}, false, "MOV _c,65\n"},
      {"x = 300 is a word store", {op(LDW_A_I, 300), op(STW_M_A, s.x)}, false, "MOV _x,300\n"},
  };
  check_rows(rows);
}

// The limit is a magnitude of 2: up to there the sum is printed as that many INC or DEC lines,
// from 3 on it stays an ADD or SUB, and 0 vanishes. Subtracting a negative number turns the
// direction round. The last two rows need a chain of rules: the constant first moves from BX into
// the add, and only then can ADD AX,1 become INC AX.
TEST_F(PeepholeTest, SmallAddsAndSubtractsBecomeIncAndDec) {
  std::vector<Row> rows = {
      {"ADD AX,1", {op(ADD_A_I, 1)}, true, "INC AX\n"},
      {"ADD AX,2", {op(ADD_A_I, 2)}, true, "INC AX\nINC AX\n"},
      {"ADD AX,-1", {op(ADD_A_I, -1)}, true, "DEC AX\n"},
      {"ADD AX,-2", {op(ADD_A_I, -2)}, true, "DEC AX\nDEC AX\n"},
      {"ADD AX,0", {op(ADD_A_I, 0)}, true, ""},
      {"ADD AX,3", {op(ADD_A_I, 3)}, true, "ADD AX,3\n"},
      {"ADD AX,-3", {op(ADD_A_I, -3)}, true, "ADD AX,-3\n"},
      {"ADD BX,2", {op(ADD_B_I, 2)}, true, "INC BX\nINC BX\n"},
      {"ADD BX,-1", {op(ADD_B_I, -1)}, true, "DEC BX\n"},
      {"ADD BX,5", {op(ADD_B_I, 5)}, true, "ADD BX,5\n"},
      {"SUB AX,-1", {op(SUB_A_I, -1)}, true, "INC AX\n"},
      {"SUB AX,-2", {op(SUB_A_I, -2)}, true, "INC AX\nINC AX\n"},
      {"SUB AX,2", {op(SUB_A_I, 2)}, true, "DEC AX\nDEC AX\n"},
      {"SUB AX,0", {op(SUB_A_I, 0)}, true, ""},
      {"SUB AX,3", {op(SUB_A_I, 3)}, true, "SUB AX,3\n"},
      {"SUB AX,-3", {op(SUB_A_I, -3)}, true, "SUB AX,-3\n"},
      {"MOV BX,1 / ADD AX,BX", {op(LDW_B_I, 1), op(ADD_AB)}, true, "INC AX\n"},
      {"MOV BX,5 / ADD AX,BX", {op(LDW_B_I, 5), op(ADD_AB)}, true, "ADD AX,5\n"},
  };
  check_rows(rows);
}

// In a post-increment AX is raised, stored and lowered again, so the three StagedOps together
// leave AX as it was and can become one operation on memory, whether or not the value is used.
// Through BX a step of 1 gives INC or DEC and a larger one ADD or SUB; on a named variable ADD or
// SUB is printed even for 1. The last row lacks the step back: AX must end up with the new value,
// so nothing is merged.
TEST_F(PeepholeTest, IncrementsAndDecrementsInMemory) {
  const Syms& s = s_;
  std::vector<Row> rows = {
      {"DEC/STB_X/INC by 1",
       {op(DEC_A_N, 1), op(STB_X_A), op(INC_A_N, 1)},
       true,
       "DEC BYTE PTR [BX]\n"},
      {"DEC/STB_X/INC by 2",
       {op(DEC_A_N, 2), op(STB_X_A), op(INC_A_N, 2)},
       true,
       "SUB BYTE PTR [BX],2\n"},
      {"DEC/STW_X/INC by 1",
       {op(DEC_A_N, 1), op(STW_X_A), op(INC_A_N, 1)},
       true,
       "DEC WORD PTR [BX]\n"},
      {"DEC/STW_X/INC by 2",
       {op(DEC_A_N, 2), op(STW_X_A), op(INC_A_N, 2)},
       true,
       "SUB WORD PTR [BX],2\n"},
      {"c--",
       {op(LDB_A_M, s.c), op(DEC_A_N, 1), op(STB_M_A, s.c), op(INC_A_N, 1)},
       false,
       "MOV AL,_c\nCBW\nSUB _c,1\n"},
      {"ip-- (by two bytes)",
       {op(LDW_A_M, s.ip), op(DEC_A_N, 2), op(STW_M_A, s.ip), op(INC_A_N, 2)},
       false,
       "MOV AX,_ip\nSUB _ip,2\n"},
      {"c++", {op(INC_A_N, 1), op(STB_M_A, s.c), op(DEC_A_N, 1)}, true, "ADD _c,1\n"},
      {"x++ as a statement",
       {op(LDW_A_M, s.x), op(INC_A_N, 1), op(STW_M_A, s.x), op(DEC_A_N, 1)},
       false,
       "MOV AX,_x\nADD _x,1\n"},
      {"INC/STW_M/DEC by 2",
       {op(INC_A_N, 2), op(STW_M_A, s.x), op(DEC_A_N, 2)},
       true,
       "ADD _x,2\n"},
      {"INC/STB_X/DEC by 1",
       {op(INC_A_N, 1), op(STB_X_A), op(DEC_A_N, 1)},
       true,
       "INC BYTE PTR [BX]\n"},
      {"INC/STB_X/DEC by 3",
       {op(INC_A_N, 3), op(STB_X_A), op(DEC_A_N, 3)},
       true,
       "ADD BYTE PTR [BX],3\n"},
      {"INC/STW_X/DEC by 1",
       {op(INC_A_N, 1), op(STW_X_A), op(DEC_A_N, 1)},
       true,
       "INC WORD PTR [BX]\n"},
      {"INC/STW_X/DEC by 2",
       {op(INC_A_N, 2), op(STW_X_A), op(DEC_A_N, 2)},
       true,
       "ADD WORD PTR [BX],2\n"},
      {"pre-increment keeps its store",
       {op(INC_A_N, 1), op(STW_X_A)},
       false,
       "INC AX\nMOV [BX],AX\n"},
  };
  check_rows(rows);
}

// Indexing through a global pointer by a constant folds the index into the
// load only when BX is not needed afterwards.
TEST_F(PeepholeTest, ConstantIndexThroughPointer) {
  const Syms& s = s_;
  // The constant k is a byte offset that is already scaled by the element size: ip[3] passes 6
  // because an int takes two bytes, cp[3] passes 3.
  auto index = [&](SymbolRef p, int k, PCode load) {
    return std::vector<StagedOp>{op(LDW_A_M, p), op(LDW_B_I, k), op(ADD_AB), op(MOV_B_A),
                                 op(load, 0)};
  };
  // Takes the vector by value, so the sequence built by index() can be extended without changing
  // anything shared between rows.
  auto with = [](std::vector<StagedOp> v, std::initializer_list<StagedOp> more) {
    v.insert(v.end(), more);
    return v;
  };
  // Folding leaves the bare pointer in BX and puts the offset into the load alone. For ip[3]++
  // that would be wrong, since the later store through [BX] would hit ip[0] instead of ip[3];
  // there the sum has to be formed in full. When the load is the last StagedOp held, BX counts as
  // dead and the fold is allowed. Without a load there is nothing that could carry the offset.
  std::vector<Row> rows = {
      {"y = ip[3]", with(index(s.ip, 6, LDW_A_X), {op(STW_M_A, s.y)}), false,
       "MOV BX,_ip\nMOV AX,6[BX]\nMOV _y,AX\n"},
      {"c = cp[3]", with(index(s.cp, 3, LDB_A_X), {op(STB_M_A, s.c)}), false,
       "MOV BX,_cp\nMOV AL,3[BX]\nCBW\nMOV _c,AL\n"},
      {"y = up[2]", with(index(s.up, 2, LDUB_A_X), {op(STW_M_A, s.y)}), false,
       "MOV BX,_up\nMOV AL,2[BX]\nXOR AH,AH\nMOV _y,AX\n"},
      {"ip[3]++", with(index(s.ip, 6, LDW_A_X), {op(INC_A_N, 1), op(STW_X_A), op(DEC_A_N, 1)}),
       false, "MOV AX,_ip\nADD AX,6\nMOV BX,AX\nMOV AX,[BX]\nINC WORD PTR [BX]\n"},
      {"--cp[1]", with(index(s.cp, 1, LDB_A_X), {op(DEC_A_N, 1), op(STB_X_A)}), false,
       "MOV AX,_cp\nINC AX\nMOV BX,AX\nMOV AL,[BX]\nCBW\nDEC AX\nMOV [BX],AL\n"},
      {"y = up[2]++",
       with(index(s.up, 2, LDUB_A_X),
            {op(INC_A_N, 1), op(STB_X_A), op(DEC_A_N, 1), op(STW_M_A, s.y)}),
       false,
       "MOV AX,_up\nINC AX\nINC AX\nMOV BX,AX\nMOV AL,[BX]\nXOR AH,AH\nINC BYTE PTR [BX]\nMOV "
       "_y,AX\n"},
      {"load is the last held", index(s.ip, 4, LDW_A_X), true, "MOV BX,_ip\nMOV AX,4[BX]\n"},
      {"the load not held",
       {op(LDW_A_M, s.ip), op(LDW_B_I, 4), op(ADD_AB), op(MOV_B_A)},
       true,
       "MOV AX,_ip\nADD AX,4\nMOV BX,AX\n"},
  };
  check_rows(rows);
}

// An exchange before a subtraction is avoided by loading the registers the other way round. In the
// first row x is pushed, y loaded and x popped into BX; after the exchange AX holds x and BX holds
// y, which the two direct loads give at once. Order matters here, because x - y is not y - x.
TEST_F(PeepholeTest, GlobalLoadsAndOperands) {
  const Syms& s = s_;
  // A push of AX becomes a push straight from memory only if AX is not read afterwards. The call
  // row allows it; in the last row ADD AX,3 still reads x, so the load stays and the push with its
  // pop turns into MOV BX,AX.
  std::vector<Row> rows = {
      {"x - y through the stack",
       {op(LDW_A_M, s.x), op(PUSH_A), op(LDW_A_M, s.y), op(POP_B), op(SWAP_AB), op(SUB_AB)},
       true,
       "MOV BX,_y\nMOV AX,_x\nSUB AX,BX\n"},
      {"MOV AX,_x / MOV BX,_y / XCHG",
       {op(LDW_A_M, s.x), op(LDW_B_M, s.y), op(SWAP_AB), op(SUB_AB)},
       true,
       "MOV BX,_x\nMOV AX,_y\nSUB AX,BX\n"},
      {"x - 1",
       {op(LDW_A_M, s.x), op(MOV_B_A), op(LDW_A_I, 1), op(SWAP_AB), op(SUB_AB)},
       true,
       "MOV AX,_x\nDEC AX\n"},
      {"x - 7",
       {op(LDW_A_M, s.x), op(MOV_B_A), op(LDW_A_I, 7), op(SWAP_AB), op(SUB_AB)},
       true,
       "MOV AX,_x\nSUB AX,7\n"},
      {"*x", {op(LDW_A_M, s.x), op(MOV_B_A), op(LDW_A_X, 0)}, true, "MOV BX,_x\nMOV AX,[BX]\n"},
      {"f(x)",
       {op(LDW_A_M, s.x), op(PUSH_A), op(SET_ARGC, 1), op(CALL_M, s.f), op(ADJ_SP, 2)},
       true,
       "PUSH _x\nMOV CL,1\nCALL _f\nADD SP,2\n"},
      {"x pushed with AX read after",
       {op(LDW_A_M, s.x), op(PUSH_A), op(ADD_A_I, 3), op(POP_B), op(ADD_AB)},
       true,
       "MOV AX,_x\nMOV BX,AX\nADD AX,3\nADD AX,BX\n"},
  };
  check_rows(rows);
}

// Offsets from BP are added up while compiling: b[2] lies at -10 + 4 = -6, and a byte at -4 + 2 is
// loaded from -2[BP]. A load may drop the address from BX only when BX is dead afterwards; if a
// store through [BX] follows, the LEA has to stay.
TEST_F(PeepholeTest, StackSlotsAndIndirectLoads) {
  const Syms& s = s_;
  // The last two rows show two ways to remove a push. A word reached through BX goes into BX at
  // once, where the push stood, while a stack word is loaded only where the pop stood. Both leave
  // the same registers for the ADD, and the stack is not touched.
  std::vector<Row> rows = {
      {"local pointer p[1]",
       {op(ADDR_A_S, 4), op(MOV_B_A), op(LDW_A_X, 0), op(LDW_B_I, 2), op(ADD_AB), op(MOV_B_A),
        op(LDW_A_X, 0)},
       true,
       "MOV BX,4[BP]\nINC BX\nINC BX\nMOV AX,[BX]\n"},
      {"s[BP] + 8 into BX",
       {op(LDW_A_S, 4), op(LDW_B_I, 8), op(ADD_AB), op(MOV_B_A)},
       true,
       "MOV BX,4[BP]\nADD BX,8\n"},
      {"a[BP] - b[BP]",
       {op(LDW_A_S, 4), op(LDW_B_S, 6), op(SWAP_AB), op(SUB_AB)},
       true,
       "MOV BX,4[BP]\nMOV AX,6[BP]\nSUB AX,BX\n"},
      {"MOV AX,s[BP] / MOV BX,AX",
       {op(LDW_A_S, -2), op(MOV_B_A), op(LDW_A_X, 0)},
       true,
       "MOV BX,-2[BP]\nMOV AX,[BX]\n"},
      {"s[BP] - 3",
       {op(LDW_B_S, 4), op(LDW_A_I, 3), op(SWAP_AB), op(SUB_AB)},
       true,
       "MOV AX,4[BP]\nSUB AX,3\n"},
      {"s[BP] - 1",
       {op(LDW_B_S, 4), op(LDW_A_I, 1), op(SWAP_AB), op(SUB_AB)},
       true,
       "MOV AX,4[BP]\nDEC AX\n"},
      {"[BX] - 2",
       {op(LDW_A_X, 0), op(MOV_B_A), op(LDW_A_I, 2), op(SWAP_AB), op(SUB_AB)},
       true,
       "MOV AX,[BX]\nDEC AX\nDEC AX\n"},
      {"y = 5, y local",
       {op(ADDR_A_S, -2), op(MOV_B_A), op(LDW_A_I, 5), op(STW_X_A)},
       false,
       "LEA BX,-2[BP]\nMOV AX,5\nMOV [BX],AX\n"},
      {"b[2] = 1, b local",
       {op(ADDR_A_S, -10), op(LDW_B_I, 4), op(ADD_AB), op(MOV_B_A), op(LDW_A_I, 1), op(STW_X_A)},
       false,
       "LEA BX,-6[BP]\nMOV AX,1\nMOV [BX],AX\n"},
      {"y += 3, y local",
       {op(ADDR_A_S, -2), op(PUSH_A), op(MOV_B_A), op(LDW_A_X, 0), op(LDW_B_I, 3), op(ADD_AB),
        op(POP_B), op(STW_X_A)},
       false,
       "LEA BX,-2[BP]\nPUSH BX\nMOV AX,[BX]\nADD AX,3\nPOP BX\nMOV [BX],AX\n"},
      {"x + &y, y local",
       {op(ADDR_A_S, -4), op(PUSH_A), op(LDW_A_M, s.x), op(POP_B), op(ADD_AB)},
       true,
       "MOV AX,_x\nLEA BX,-4[BP]\nADD AX,BX\n"},
      {"c = local char",
       {op(ADDR_A_S, -3), op(MOV_B_A), op(LDB_A_X, 0), op(STB_M_A, s.c)},
       false,
       "MOV AL,-3[BP]\nCBW\nMOV _c,AL\n"},
      {"signed byte at s + d", {op(ADDR_B_S, -4), op(LDB_A_X, 2)}, true, "MOV AL,-2[BP]\nCBW\n"},
      {"unsigned byte at s + d",
       {op(ADDR_B_S, -4), op(LDUB_A_X, 1)},
       true,
       "MOV AL,-3[BP]\nXOR AH,AH\n"},
      {"word at s + d",
       {op(ADDR_B_S, -4), op(LDW_A_X, 2), op(STW_M_A, s.y)},
       false,
       "MOV AX,-2[BP]\nMOV _y,AX\n"},
      {"word at s + d with BX read later",
       {op(ADDR_B_S, -4), op(LDW_A_X, 0), op(INC_A_N, 1), op(STW_X_A)},
       false,
       "LEA BX,-4[BP]\nMOV AX,[BX]\nINC AX\nMOV [BX],AX\n"},
      {"f(p), p local",
       {op(ADDR_A_S, 4), op(MOV_B_A), op(LDW_A_X, 0), op(PUSH_A), op(CALL_M, s.f), op(ADJ_SP, 2)},
       true,
       "PUSH 4[BP]\nCALL _f\nADD SP,2\n"},
      {"pushed word through BX",
       {op(LDW_A_X, 4), op(PUSH_A), op(CALL_M, s.f), op(ADJ_SP, 2)},
       true,
       "PUSH 4[BX]\nCALL _f\nADD SP,2\n"},
      {"pushed word through BX, popped",
       {op(LDW_A_X, 0), op(PUSH_A), op(LDW_A_I, 3), op(POP_B), op(ADD_AB)},
       true,
       "MOV BX,[BX]\nMOV AX,3\nADD AX,BX\n"},
      {"pushed stack word, popped",
       {op(PUSH_S, 4), op(LDW_A_I, 3), op(POP_B), op(ADD_AB)},
       true,
       "MOV AX,3\nMOV BX,4[BP]\nADD AX,BX\n"},
  };
  check_rows(rows);
}

// A constant index joins the symbol's address, so the bytes of a[3] are found at _a+6. A load can
// then name the place directly, but the stores shown still go through BX and need the address
// there. With a variable index the address is loaded where the pop stood, and ADD_AB with MOV_B_A
// becomes ADD BX,AX. If AX is read after the address was copied to BX, as in the last row, both
// registers must keep it.
TEST_F(PeepholeTest, GlobalAddresses) {
  const Syms& s = s_;
  std::vector<Row> rows = {
      {"a[3] = 0",
       {op(ADDR_A_M, s.a), op(LDW_B_I, 6), op(ADD_AB), op(MOV_B_A), op(LDW_A_I, 0), op(STW_X_A)},
       false,
       "MOV BX,OFFSET _a+6\nXOR AX,AX\nMOV [BX],AX\n"},
      {"a[0] = 1",
       {op(ADDR_A_M, s.a), op(LDW_B_I, 0), op(ADD_AB), op(MOV_B_A), op(LDW_A_I, 1), op(STW_X_A)},
       false,
       "MOV BX,OFFSET _a\nMOV AX,1\nMOV [BX],AX\n"},
      {"y = a[3]",
       {op(ADDR_A_M, s.a), op(LDW_B_I, 6), op(ADD_AB), op(MOV_B_A), op(LDW_A_X, 0),
        op(STW_M_A, s.y)},
       false,
       "MOV AX,_a+6\nMOV _y,AX\n"},
      {"y = a[i]",
       {op(ADDR_A_M, s.a), op(PUSH_A), op(LDW_A_M, s.x), op(POP_B), op(DBL_A), op(ADD_AB),
        op(MOV_B_A), op(LDW_A_X, 0), op(STW_M_A, s.y)},
       false,
       "MOV AX,_x\nMOV BX,OFFSET _a\nSHL AX,1\nADD BX,AX\nMOV AX,[BX]\nMOV _y,AX\n"},
      {"c = ca[0]",
       {op(ADDR_A_M, s.ca), op(MOV_B_A), op(LDB_A_X, 0), op(STB_M_A, s.c)},
       false,
       "MOV AL,_ca\nCBW\nMOV _c,AL\n"},
      {"y = ua[0]",
       {op(ADDR_A_M, s.ua), op(MOV_B_A), op(LDUB_A_X, 0), op(STW_M_A, s.y)},
       false,
       "MOV AL,_ua\nXOR AH,AH\nMOV _y,AX\n"},
      {"y = a[0]",
       {op(ADDR_A_M, s.a), op(MOV_B_A), op(LDW_A_X, 0), op(STW_M_A, s.y)},
       false,
       "MOV AX,_a\nMOV _y,AX\n"},
      {"word through the address of a pointer",
       {op(ADDR_A_M, s.ip), op(MOV_B_A), op(LDW_A_X, 0), op(STW_M_A, s.y)},
       false,
       "MOV AX,_ip\nMOV _y,AX\n"},
      {"++ca[0]",
       {op(ADDR_A_M, s.ca), op(MOV_B_A), op(LDB_A_X, 0), op(INC_A_N, 1), op(STB_X_A)},
       false,
       "MOV BX,OFFSET _ca\nMOV AL,[BX]\nCBW\nINC AX\nMOV [BX],AL\n"},
      {"address kept in AX",
       {op(ADDR_A_M, s.a), op(MOV_B_A), op(ADD_AB)},
       true,
       "MOV AX,OFFSET _a\nMOV BX,AX\nADD AX,BX\n"},
  };
  check_rows(rows);
}

// A byte or word load from a symbol's address is not turned into a direct
// load of a pointer's byte or of a function's word.
TEST_F(PeepholeTest, SymbolGuardsOnDirectLoads) {
  // cp and ca are both of type char, so the type alone cannot tell a pointer's own two bytes from
  // a character; the identity has to be tested as well. A function is refused for a word load but
  // not for a byte load. Where the load is refused, the address itself is still simplified: _f
  // plus 2 becomes OFFSET _f+2 in BX.
  const Syms& s = s_;
  std::vector<Row> rows = {
      {"byte of a char pointer",
       {op(ADDR_A_M, s.cp), op(MOV_B_A), op(LDB_A_X, 0), op(STB_M_A, s.c)},
       false,
       "MOV BX,OFFSET _cp\nMOV AL,[BX]\nCBW\nMOV _c,AL\n"},
      {"unsigned byte of a pointer",
       {op(ADDR_A_M, s.up), op(MOV_B_A), op(LDUB_A_X, 0), op(STW_M_A, s.y)},
       false,
       "MOV BX,OFFSET _up\nMOV AL,[BX]\nXOR AH,AH\nMOV _y,AX\n"},
      {"word of a function",
       {op(ADDR_A_M, s.f), op(MOV_B_A), op(LDW_A_X, 0), op(STW_M_A, s.y)},
       false,
       "MOV BX,OFFSET _f\nMOV AX,[BX]\nMOV _y,AX\n"},
      {"word of a function plus k",
       {op(ADDR_A_M, s.f), op(LDW_B_I, 2), op(ADD_AB), op(MOV_B_A), op(LDW_A_X, 0),
        op(STW_M_A, s.y)},
       false,
       "MOV BX,OFFSET _f+2\nMOV AX,[BX]\nMOV _y,AX\n"},
      {"byte of a function is allowed",
       {op(ADDR_A_M, s.f), op(MOV_B_A), op(LDB_A_X, 0), op(STB_M_A, s.c)},
       false,
       "MOV AL,_f\nCBW\nMOV _c,AL\n"},
  };
  check_rows(rows);
}

// A pushed word is replaced by loading it where its pop stands, so the right pop has to be found.
// Each push counts one word up, each pop one down, and ADJ_SP changes the count by its operand in
// bytes. ADJ_SP 4 after one push releases more than that push, so the later POP_B takes some other
// word and the push stays. ADJ_SP -2 adds a word, which the first POP_B takes; the second one
// belongs to x.
TEST_F(PeepholeTest, PushesMatchedWithTheirPops) {
  const Syms& s = s_;
  // Multiplying and adding give the same result with the operands exchanged, so the constant may
  // go into BX and AX can stay untouched. A comparison such as __lt depends on the order, so the
  // pushed value has to reach BX and the constant AX.
  std::vector<Row> rows = {
      {"push, constant, pop, add",
       {op(PUSH_A), op(LDW_A_I, 7), op(POP_B), op(ADD_AB)},
       true,
       "MOV BX,7\nADD AX,BX\n"},
      {"push, constant, pop, compare",
       {op(PUSH_A), op(LDW_A_I, 7), op(POP_B), op(CMP_LT)},
       true,
       "MOV BX,AX\nMOV AX,7\nCALL __lt\n"},
      {"x * 3", {op(MOV_B_A), op(LDW_A_I, 3), op(MUL_AB)}, true, "MOV BX,3\nIMUL BX\n"},
      {"pop across a nested push, a call and ADJ_SP",
       {op(PUSH_M, s.x), op(PUSH_A), op(CALL_M, s.f), op(ADJ_SP, 2), op(POP_B)},
       true,
       "PUSH AX\nCALL _f\nADD SP,2\nMOV BX,_x\n"},
      {"pop across a nested push and pop",
       {op(PUSH_M, s.x), op(PUSH_A), op(LDW_A_I, 1), op(POP_B), op(ADD_AB), op(POP_B)},
       true,
       "MOV BX,1\nADD AX,BX\nMOV BX,_x\n"},
      {"ADJ_SP releasing more than was pushed",
       {op(PUSH_M, s.x), op(ADJ_SP, 4), op(POP_B)},
       true,
       "PUSH _x\nADD SP,4\nPOP BX\n"},
      {"ADJ_SP allocating raises the depth",
       {op(PUSH_M, s.x), op(ADJ_SP, -2), op(POP_B), op(POP_B)},
       true,
       "ADD SP,-2\nPOP BX\nMOV BX,_x\n"},
      {"no pop at all", {op(PUSH_M, s.x), op(CALL_M, s.f)}, true, "PUSH _x\nCALL _f\n"},
      {"address pushed and popped",
       {op(ADDR_A_M, s.a), op(PUSH_A), op(LDW_A_M, s.x), op(POP_B), op(ADD_AB)},
       true,
       "MOV AX,_x\nMOV BX,OFFSET _a\nADD AX,BX\n"},
      {"address pushed, AX still needed",
       {op(ADDR_A_M, s.a), op(PUSH_A), op(ADD_A_I, 5), op(POP_B), op(ADD_AB)},
       true,
       "MOV AX,OFFSET _a\nMOV BX,AX\nADD AX,5\nADD AX,BX\n"},
      {"push with nothing after it", {op(PUSH_A), op(LDW_A_M, s.x)}, true, "PUSH AX\nMOV AX,_x\n"},
  };
  check_rows(rows);
}

// An unconditional jump ends the liveness test with the register live;
// labels are passed over.
TEST_F(PeepholeTest, LivenessAcrossJumpsAndLabels) {
  const Syms& s = s_;
  // What JMP_IF_Z 1 prints: $+5 skips the two-byte JNE itself and the three-byte near jump behind
  // it. The OR reads AX, so a value loaded before this jump is live here.
  const char* jz1 = "OR AX,AX\nJNE $+5\nJMP NEAR PTR _1\n";
  // The 5 has to stay in AX although the value of the whole region is unused: after the jump to
  // label 2 it is stored into y. The liveness test does not follow the jump, it stops there and
  // takes AX as live.
  std::string y_cond = std::string("MOV AX,_x\n") + jz1 +
                       "MOV AX,5\nMOV _g,AX\nJMP _2\n_1:\nMOV AX,3\n_2:\nMOV _y,AX\n";
  // Only the second store folds. The first one stands before a jump, where AX is taken as live;
  // the second is followed by nothing but a label and the end of the region, where AX is dead if
  // the value is unused.
  std::string ch_cond =
      std::string("MOV AX,_x\n") + jz1 + "MOV AX,65\nMOV _ch,AL\nJMP _2\n_1:\nMOV _ch,66\n_2:\n";
  std::string ch_cond_used = std::string("MOV AX,_x\n") + jz1 +
                             "MOV AX,65\nMOV _ch,AL\nJMP _2\n_1:\nMOV AX,66\nMOV _ch,AL\n_2:\n";
  // Shared by two rows that differ in the used flag alone, so the difference between their texts
  // comes from that flag.
  std::vector<StagedOp> ch_ops = {op(LDW_A_M, s.x),  op(JMP_IF_Z, 1),   op(LDW_A_I, 65),
                                  op(STB_M_A, s.ch), op(JMP_L, 2),      op(LABEL, 1),
                                  op(LDW_A_I, 66),   op(STB_M_A, s.ch), op(LABEL, 2)};
  // A label does not end the search for the next use: in the row with BX and a label, the load of
  // BX behind it proves the old BX dead. With JMP_L in place of the label the same load is not
  // reached, and the address stays in BX.
  std::vector<Row> rows = {
      {"y = x ? (g = 5) : 3",
       {op(LDW_A_M, s.x), op(JMP_IF_Z, 1), op(LDW_A_I, 5), op(STW_M_A, s.g), op(JMP_L, 2),
        op(LABEL, 1), op(LDW_A_I, 3), op(LABEL, 2), op(STW_M_A, s.y)},
       false,
       y_cond},
      {"x ? (ch = 65) : (ch = 66)", ch_ops, false, ch_cond},
      {"x ? (ch = 65) : (ch = 66) as a value", ch_ops, true, ch_cond_used},
      {"BX live at a jump",
       {op(ADDR_B_S, -4), op(LDW_A_X, 0), op(JMP_L, 1), op(LDW_B_I, 0)},
       true,
       "LEA BX,-4[BP]\nMOV AX,[BX]\nJMP _1\nXOR BX,BX\n"},
      {"BX dead past a label",
       {op(ADDR_B_S, -4), op(LDW_A_X, 0), op(LABEL, 1), op(LDW_B_I, 0)},
       true,
       "MOV AX,-4[BP]\n_1:\nXOR BX,BX\n"},
      {"AX live at a conditional jump",
       {op(LDW_A_I, 5), op(STW_M_A, s.x), op(JMP_IF_Z, 1), op(LDW_A_I, 0)},
       false,
       std::string("MOV AX,5\nMOV _x,AX\n") + jz1 + "XOR AX,AX\n"},
  };
  check_rows(rows);
}

TEST_F(PeepholeTest, NothingChangesWithOptimizationOff) {
  const Syms& s = s_;
  // The two sequences are ones the rules would rewrite, so a text with one line for each StagedOp
  // shows that no rule ran. TearDown switches the option on again.
  output::options.optimize_enabled = false;
  EXPECT_EQ(flush({op(LDW_A_I, 5), op(STW_M_A, s.x), op(ADD_A_I, 1)}, false),
            "MOV AX,5\nMOV _x,AX\nADD AX,1\n");
  EXPECT_EQ(flush({op(PUSH_A), op(LDW_A_I, 7), op(POP_B), op(ADD_AB)}, true),
            "PUSH AX\nMOV AX,7\nPOP BX\nADD AX,BX\n");
}

// StagedOps past the end mark are neither matched nor changed.
TEST_F(PeepholeTest, NothingPastTheEndMarkIsUsed) {
  const Syms& s = s_;
  // Left over from an earlier, longer region.
  state.staging_buffer[2] = op(POP_B, 0x777);
  // Together with the two StagedOps held below, these leftovers would form push, constant, pop,
  // add, a pattern that folds to MOV BX,7 and ADD AX,BX. The odd operand 0x777 makes any write to
  // the leftover pop visible.
  state.staging_buffer[3] = op(ADD_AB, 0);
  EXPECT_EQ(flush({op(PUSH_A), op(LDW_A_I, 7)}, true), "PUSH AX\nMOV AX,7\n");
  EXPECT_EQ(state.staging_buffer[2].pcode, POP_B);
  EXPECT_EQ(state.staging_buffer[2].operand, 0x777);

  // Set again, so that this check does not depend on the one before. Here the danger is the search
  // for the matching pop, which would find this POP_B if it ran past the end mark.
  state.staging_buffer[2] = op(POP_B, 0x777);
  EXPECT_EQ(flush({op(PUSH_M, s.x), op(LDW_A_I, 7)}, true), "PUSH _x\nMOV AX,7\n");
  EXPECT_EQ(state.staging_buffer[2].pcode, POP_B);
  EXPECT_EQ(state.staging_buffer[2].operand, 0x777);

  // STW_M_A beyond the end: AX is live because the value is used.
  state.staging_buffer[1] = op(STW_M_A, s.x);
  // If the scan read on, it would see a store into x and then a load that overwrites AX, and would
  // fold the 5 into MOV _x,5. The held constant would be lost and a store printed that nobody
  // staged.
  state.staging_buffer[2] = op(LDW_A_I, 0);
  EXPECT_EQ(flush({op(LDW_A_I, 5)}, true), "MOV AX,5\n");
}

// rule_changed: only the actions that copy, add, negate, exchange or set a
// pop count as a change.
TEST_F(PeepholeTest, RuleChangedReport) {
  // A reported change matters because the rules are then tried again from the first one. Here one
  // rule is applied once and by itself, so the staging buffer shows its effect alone, before
  // another rule can rewrite the result.
  const Syms& s = s_;
  struct Case {
    const char* what;
    // Index into peephole_rules. Reordering or inserting rules shifts these numbers, and the cases
    // have to follow.
    int rule;
    std::vector<StagedOp> ops;
    bool changed;
    StagePos position;  // scan position afterwards
    // Compared from index 0 on, including the StagedOps the scan position has passed, which keep
    // their place in the buffer but are no longer printed. It may be shorter than the input: the
    // case for rule 13 checks only the first two of three.
    std::vector<StagedOp> after;
  };
  // In the case for rule 13 the constant 300 and the symbol c change places, and the constant is
  // cut to its low byte, 44. The third StagedOp loads AX, which makes the old value dead even
  // though hold() marks the region's value as used. In the wrapping case 32767 + 1 gives -32768,
  // since operands are 16 bits wide.
  std::vector<Case> cases = {
      {"rule 27 rewrites but reports no change",
       27,
       {op(MOV_B_A), op(LDW_A_I, 7), op(ADD_AB)},
       false,
       1,
       {op(MOV_B_A), op(LDW_B_I, 7), op(ADD_AB)}},
      {"rule 20 copies an operand",
       20,
       {op(LDW_B_I, 7), op(ADD_AB)},
       true,
       1,
       {op(LDW_B_I, 7), op(ADD_A_I, 7)}},
      {"rule 1 with 1 only sets the PCode", 1, {op(ADD_A_I, 1)}, false, 0, {op(INC_A_N, 1)}},
      {"rule 1 with -2 negates", 1, {op(ADD_A_I, -2)}, true, 0, {op(DEC_A_N, 2)}},
      {"rule 1 with 3 does nothing", 1, {op(ADD_A_I, 3)}, false, 0, {op(ADD_A_I, 3)}},
      {"rule 1 with -3 does nothing", 1, {op(ADD_A_I, -3)}, false, 0, {op(ADD_A_I, -3)}},
      {"rule 0 moves and sets only",
       0,
       {op(ADD_AB), op(MOV_B_A)},
       false,
       1,
       {op(ADD_AB), op(ADD_B_A)}},
      {"rule 25 moves over two",
       25,
       {op(INC_A_N, 1), op(STW_X_A), op(DEC_A_N, 1)},
       false,
       2,
       {op(INC_A_N, 1), op(STW_X_A), op(INCW_X, 1)}},
      {"rule 44 sets the pop",
       44,
       {op(PUSH_M, s.x), op(LDW_A_I, 1), op(POP_B)},
       true,
       1,
       {op(PUSH_M, s.x), op(LDW_A_I, 1), op(LDW_B_M, s.x)}},
      {"rule 13 exchanges",
       13,
       {op(LDW_A_I, 300), op(STB_M_A, s.c), op(LDW_A_I, 0)},
       true,
       0,
       {op(MOV_M_, s.c), op(COMMA_N, 44)}},
      {"rule 31 adds",
       31,
       {op(ADDR_A_S, -10), op(LDW_B_I, 4), op(ADD_AB), op(MOV_B_A)},
       true,
       3,
       {op(ADDR_A_S, -6), op(LDW_B_I, 4), op(ADD_AB), op(ADDR_B_S, -6)}},
      {"rule 31 wraps at 16 bits",
       31,
       {op(ADDR_A_S, 32767), op(LDW_B_I, 1), op(ADD_AB), op(MOV_B_A)},
       true,
       3,
       {op(ADDR_A_S, -32768), op(LDW_B_I, 1), op(ADD_AB), op(ADDR_B_S, -32768)}},
      {"no match changes nothing",
       20,
       {op(LDW_B_I, 7), op(SUB_AB)},
       false,
       0,
       {op(LDW_B_I, 7), op(SUB_AB)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hold(c.ops, true);
    EXPECT_EQ(apply_rule(peephole_rules[c.rule]), c.changed);
    EXPECT_EQ(state.stage_position, c.position);
    for (std::size_t i = 0; i < c.after.size(); ++i) {
      EXPECT_EQ(state.staging_buffer[i].pcode, c.after[i].pcode) << "at " << i;
      EXPECT_EQ(state.staging_buffer[i].operand, c.after[i].operand) << "at " << i;
    }
  }
}

TEST_F(PeepholeTest, LivenessAndPopSearchDirectly) {
  const Syms& s = s_;
  // The index given to register_dead is the first StagedOp looked at, not the one before it. The
  // search goes forward until something reads the register, which makes it live, or sets it
  // without reading, which makes it dead.
  hold({op(LDW_A_M, s.x), op(PUSH_A), op(LDW_A_I, 1), op(LABEL, 3), op(POP_B)}, true);
  EXPECT_TRUE(register_dead(Register::AX, 0));   // LDW_A_M sets AX without reading it
  EXPECT_FALSE(register_dead(Register::AX, 1));  // PUSH_A reads AX
  EXPECT_TRUE(register_dead(Register::AX, 2));   // LDW_A_I sets AX
  EXPECT_TRUE(register_dead(Register::BX, 3));   // POP_B sets BX after the label
  EXPECT_TRUE(register_dead(Register::BX, 5));   // past the end BX is dead
  EXPECT_FALSE(register_dead(Register::AX, 5));  // and AX follows value_used
  state.value_used = false;
  EXPECT_TRUE(register_dead(Register::AX, 5));

  // The search starts with a count of zero at the given index, so a caller looking for the partner
  // of a push has to start behind it. From index 2 the first POP_B is unmatched and is the answer;
  // from index 0 the push at 1 is counted first and uses up that pop.
  StagePos pop = kNoPos;
  EXPECT_TRUE(pop_search(2, pop));
  EXPECT_EQ(pop, 4);
  EXPECT_FALSE(pop_search(0, pop));  // the POP_B takes back the PUSH_A's word
  // From index 1 the second push is counted and paired with the pop at 2, which leaves the one at
  // 3. From index 2 no push is counted, so the pop at 2 is found at once.
  hold({op(PUSH_A), op(PUSH_M, s.x), op(POP_B), op(POP_B)}, true);
  EXPECT_FALSE(pop_search(0, pop));  // the search counts the push at its start
  EXPECT_TRUE(pop_search(1, pop));
  EXPECT_EQ(pop, 3);
  EXPECT_TRUE(pop_search(2, pop));
  EXPECT_EQ(pop, 2);
  // The counted push puts 2 bytes on the stack and ADJ_SP takes 4 off, so the word sought is gone
  // and the search fails. With 2 bytes, just below, the push is balanced and the pop at 2 is the
  // match. Started at index 1, the same ADJ_SP already releases the word that was sought.
  hold({op(PUSH_A), op(ADJ_SP, 4), op(POP_B)}, true);
  EXPECT_FALSE(pop_search(0, pop));
  hold({op(PUSH_A), op(ADJ_SP, 2), op(POP_B)}, true);
  EXPECT_TRUE(pop_search(0, pop));
  EXPECT_EQ(pop, 2);
  EXPECT_FALSE(pop_search(1, pop));
}

// Random held sequences: the rules always end, leave the scan position on a
// held StagedOp, never touch what lies past the end mark, and keep symbol
// references in the PCodes that print a name.
TEST_F(PeepholeTest, RandomSequencesStayInBounds) {
  const Syms& s = s_;
  // The calls of pick(8) below index this list, so its length and that number must change
  // together.
  const std::vector<SymbolRef> syms = {s.x, s.c, s.a, s.ca, s.ip, s.cp, s.up, s.f};
  // PCodes that appear in the rule patterns, and a few others.
  const std::vector<PCode> pool = {
      ADD_AB,   MOV_B_A,  ADD_A_I, ADD_B_I,   DEC_A_N,  INC_A_N, STB_X_A,   STW_X_A,  STB_M_A,
      STW_M_A,  LDW_A_M,  LDW_B_I, LDB_A_X,   LDUB_A_X, LDW_A_X, LDW_B_M,   SWAP_AB,  PUSH_A,
      POP_B,    LDW_A_I,  LDW_A_S, LDW_B_S,   SUB_AB,   MUL_AB,  CMP_LT,    ADDR_A_M, ADDR_A_S,
      ADDR_B_M, ADDR_B_S, PUSH_M,  PUSH_X,    PUSH_S,   SUB_A_I, ADJ_SP,    CALL_M,   JMP_L,
      LABEL,    JMP_IF_Z, DBL_A,   ADDR_B_M_, PLUS_N,   LDB_A_M, SWAP_A_TOS};
  // A fixed seed gives the same sequences in each run, so the iteration number in a failure
  // message is enough to find the case again. The plain remainder is used because the sequence of
  // mt19937 is fixed by the standard, while that of the library's distributions is not.
  std::mt19937 rng(12345);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // A template with <m> prints a symbol's name, so the operand of such a PCode must be a symbol
  // reference. A small number there would be looked up as if it were one.
  auto names_symbol = [](PCode p) { return std::strstr(pcode_template(p), "<m>") != nullptr; };
  auto is_symbol = [&](std::int16_t v) {
    for (SymbolRef r : syms) {
      if (r == v) return true;
    }
    return false;
  };
  for (int iter = 0; iter < 20000; ++iter) {
    int n = 1 + pick(24);
    std::vector<StagedOp> ops;
    for (int i = 0; i < n; ++i) {
      PCode p = pool[static_cast<std::size_t>(pick(static_cast<int>(pool.size())))];
      // Numbers from -6 to 6 lie on both sides of the limit of 2 at which adds become INC or DEC,
      // and give ADJ_SP both releasing and allocating amounts.
      int operand = names_symbol(p) ? syms[static_cast<std::size_t>(pick(8))] : pick(13) - 6;
      ops.push_back(op(p, operand));
    }
    // Fills the rest of the buffer with pops, the very thing a search running past the end mark
    // would stop at. The operand 0x555 is outside the range drawn above, so a changed entry is
    // noticed.
    for (int i = n; i < kStagingOps; ++i) state.staging_buffer[i] = op(POP_B, 0x555);
    hold(ops, pick(2) == 0);
    // Walks the region as a flush does: rewrite at the scan position, then step over the StagedOp
    // that would be printed. If the rules kept undoing each other, apply_rules would not return
    // and the test would hang here.
    while (state.stage_position < state.stage_end_mark) {
      apply_rules();
      // The position has to stay strictly below the end mark, because the StagedOp it points to is
      // read next. A rule that skips too far would make a leftover entry look like held code.
      ASSERT_LT(state.stage_position, state.stage_end_mark) << "iteration " << iter;
      ASSERT_GE(state.stage_position, 0);
      const StagedOp& cur = state.staging_buffer[state.stage_position];
      // Only the StagedOp about to be printed is checked. Those a rule has skipped may hold an
      // operand that no longer fits their PCode, as the exchange in rule 13 shows.
      if (names_symbol(cur.pcode)) {
        ASSERT_TRUE(is_symbol(cur.operand))
            << "iteration " << iter << " at " << state.stage_position;
      }
      ++state.stage_position;
    }
    for (int i = n; i < kStagingOps; ++i) {
      ASSERT_EQ(state.staging_buffer[i].pcode, POP_B) << "iteration " << iter;
      ASSERT_EQ(state.staging_buffer[i].operand, 0x555) << "iteration " << iter;
    }
  }
}

// The dispatch by the first PCode and the prefix test skip only rules that
// cannot match: on random held sequences apply_rules leaves the StagedOps
// and the scan position exactly as trying every rule in order does.
TEST_F(PeepholeTest, DispatchAgreesWithTryingEveryRule) {
  const Syms& s = s_;
  const std::vector<SymbolRef> syms = {s.x, s.c, s.a, s.ca, s.ip, s.cp, s.up, s.f};
  std::vector<PCode> pool;
  for (const PeepholeRule& r : peephole_rules) {
    // A rule's words end at the first 0 or at the full length. Words outside 1..kPCodeCount are no
    // PCodes and are left out, so the pool draws the PCodes that the table itself uses, and those
    // in more rules come up more often.
    for (int k = 0; k < kMaxPatternElements && r.words[k] != 0; ++k) {
      if (r.words[k] >= 1 && r.words[k] <= kPCodeCount) pool.push_back(static_cast<PCode>(r.words[k]));
    }
  }
  // Added by hand so that the sequences also hold calls, jumps, labels and other PCodes that can
  // stand between the parts of a pattern.
  pool.insert(pool.end(), {MUL_AB, CMP_LT, CALL_M, JMP_L, LABEL, PLUS_N, SWAP_A_TOS});
  std::mt19937 rng(4242);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  int changed = 0;
  for (int iter = 0; iter < 20000; ++iter) {
    // Pieces of rule patterns and single PCodes, so that rules match often.
    std::vector<PCode> codes;
    // The bound is drawn again before each round, so the lengths vary, but at least 3 PCodes are
    // always collected. A copied pattern may carry the length past the bound.
    while (codes.size() < 3 + static_cast<std::size_t>(pick(10))) {
      if (pick(3) != 0) {
        const PeepholeRule& r = peephole_rules[static_cast<std::size_t>(pick(kRuleCount))];
        // Copying stops at the first word that is no PCode, so what goes in is the leading run of
        // PCodes of the pattern. That is the part the dispatch and the prefix test look at.
        for (int k = 0; k < kMaxPatternElements && r.words[k] >= 1 && r.words[k] <= kPCodeCount;
             ++k) {
          codes.push_back(static_cast<PCode>(r.words[k]));
        }
      } else {
        codes.push_back(pool[static_cast<std::size_t>(pick(static_cast<int>(pool.size())))]);
      }
    }
    const int n = static_cast<int>(codes.size());
    std::vector<StagedOp> ops;
    for (const PCode p : codes) {
      const bool named = std::strstr(pcode_template(p), "<m>") != nullptr;
      ops.push_back(op(p, named ? syms[static_cast<std::size_t>(pick(8))] : pick(9) - 4));
    }
    const bool used = pick(2) == 0;
    // Starting anywhere in the region also covers positions near the end, where few StagedOps are
    // left for a pattern, and leaves entries before the position that must not be touched.
    const int start = pick(n);
    // Every rule in order, from rule 0 again after each change.
    hold(ops, used);
    state.stage_position = static_cast<StagePos>(start);
    // The plain loop that serves as the reference: a reported change goes back to rule 0,
    // otherwise the next rule is tried, and it ends once all rules in a row report no change. A
    // rule that rewrites without reporting a change does not restart it.
    for (int i = 0; i < kRuleCount;) i = apply_rule(peephole_rules[i]) ? 0 : i + 1;
    // Copied out now, because the second run uses the same global buffer and starts from the
    // original StagedOps again.
    const std::vector<StagedOp> every(state.staging_buffer.begin(),
                                      state.staging_buffer.begin() + n);
    const StagePos every_position = state.stage_position;
    // The dispatched loop.
    hold(ops, used);
    // hold() puts the position back to 0, so the same start has to be set once more; otherwise the
    // two runs would not be comparable.
    state.stage_position = static_cast<StagePos>(start);
    apply_rules();
    ASSERT_EQ(state.stage_position, every_position) << "iteration " << iter;
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(state.staging_buffer[i].pcode, every[i].pcode)
          << "iteration " << iter << " at " << i;
      ASSERT_EQ(state.staging_buffer[i].operand, every[i].operand)
          << "iteration " << iter << " at " << i;
    }
    for (int i = 0; i < n; ++i) {
      // Counts a sequence once, however many of its StagedOps differ. Without this count the
      // comparison above would also pass if neither loop ever rewrote anything.
      if (every[i].pcode != ops[i].pcode || every[i].operand != ops[i].operand) {
        ++changed;
        break;
      }
    }
  }
  // The sequences are not all left alone: the rules did rewrite many.
  EXPECT_GT(changed, 1000);
}

}  // namespace
}  // namespace mivo::codegen
