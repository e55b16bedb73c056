// The expression compiler, driven on single source lines: constants and
// their types, folding, the PCodes issued for each construct, conditions,
// the literal pool and the expression diagnostics.
#include "expr/expr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "codegen/codegen.h"
#include "driver/driver.h"
#include "expr/expr_internal.h"
#include "input/input.h"
#include "output/output.h"
#include "platform/platform.h"
#include "symbols/symbols.h"
#include "tests/compiler/unit/test_support.h"

namespace mivo::expr {
namespace {

using codegen::PCode;
using symbols::Identity;
using symbols::Storage;
using symbols::Table;
using T = symbols::DataType;
using Ops = std::vector<std::string>;

// The false target handed to compile_condition. It stays clear of the labels 1 and 2 that || and
// similar operators take from a counter reset to 0, so a jump to 99 in an expected list can only
// be the exit for a false condition.
constexpr std::int16_t kFalseLabel = 99;

using test::run_end_status;

// Decides from the template text whether an operand is a symbol. describe and render both ask
// here, so a PCode written out with a name is also read back with a name, and its operand is not
// taken for a number.
[[nodiscard]] bool names_symbol(PCode p) {
  return std::strstr(codegen::pcode_template(p), "<m>") != nullptr;
}

// "NAME operand", the operand written as the symbol's name where the
// template prints one.
std::string describe(const codegen::StagedOp& op) {
  // The PCode name, one blank, then the operand; the blank is written even for PCodes that use no
  // operand, as in "SWAP_AB 0". render splits at that first blank, so the two must change
  // together.
  std::string text = codegen::pcode_name(op.pcode);
  text += ' ';
  if (names_symbol(op.pcode)) {
    const char* name = symbols::name(op.operand);
    // A symbol name ends at the first byte below 32 or at eight characters, so it is not treated
    // as a plain C string. MIVOARGC has exactly eight and is copied whole.
    std::size_t n = 0;
    while (static_cast<unsigned char>(name[n]) >= 32 && n < 8) ++n;
    text.append(name, n);
  } else {
    text += std::to_string(op.operand);
  }
  return text;
}

// The inverse of pcode_name, found by trying the PCodes from 1 up to and including kPCodeCount. It
// lets expected lists hold readable names instead of numbers.
[[nodiscard]] PCode pcode_named(const std::string& name) {
  for (int p = 1; p <= codegen::kPCodeCount; ++p) {
    if (name == codegen::pcode_name(static_cast<PCode>(p))) return static_cast<PCode>(p);
  }
  // This records a failure without stopping, so a misspelt name in an expected list fails the test
  // while render goes on with NONE.
  ADD_FAILURE() << "no PCode named " << name;
  return PCode::NONE;
}

// One source text, ending in ";", and the PCodes expected for it in the form that describe gives.
// The comparison is exact, so order and the zero operands count too.
struct CodeCase {
  const char* text;
  Ops ops;
};

// The value is the 16-bit pattern read as signed, whatever the type: 40000 is written as -25536
// with TyUInt, since 40000 - 65536 = -25536.
struct ConstantCase {
  const char* text;
  T type;
  std::int16_t value;
};

// Each test gets a fresh object of this class, but the compiler modules keep their state in
// globals, so SetUp has to reset them. Tests then load a line, compile it, and compare the staged
// PCodes or the text caught in the sinks.
class ExprTest : public ::testing::Test {
 protected:
  // The modules are reset before the options are set. Optimising is off because the condition
  // tests compare the emitted assembly with render, which prints the expected PCodes one by one
  // from their templates.
  void SetUp() override {
    platform::reset();
    platform::set_stderr_sink(&errors_);
    platform::set_stdout_sink(&output_);
    input::reset();
    symbols::reset();
    codegen::reset();
    expr::reset();
    output::options.output_file = platform::kStdout;
    output::options.optimize_enabled = false;
    output::options.listing_file = 0;
    output::options.alarm_option = false;
    output::options.pause_option = false;
  }
  // The sinks point at strings inside this object, so they are detached before those strings are
  // destroyed.
  void TearDown() override {
    platform::set_stdout_sink(nullptr);
    platform::set_stderr_sink(nullptr);
    platform::reset();
  }

  // Makes the text the current clean line. Every text ends in ";" so that no
  // expression runs off it.
  void load(const std::string& text) {
    // The text is kept in a member because the platform is handed a pointer and a size; the bytes
    // have to outlive this call while the line is being read.
    source_ = text + "\n";
    platform::set_stdin_source(source_.data(), source_.size());
    input::state.source_file = platform::kStdin;
    // One test loads many lines, each a complete input of its own, so the end mark is cleared
    // before the next line is fetched.
    input::state.end_of_input = false;
    input::preprocess_line();
  }

  // Size is in bytes and defaults to one word. The offset is 0, since the expected code refers to
  // a global by its name.
  SymbolRef global(const char* name, Identity id, T type, std::int16_t size = 2) {
    return symbols::add_symbol(name, id, type, size, 0, Table::Global, Storage::StGlobal);
  }
  // The offset is what appears in the expected code as the operand of ADDR_A_S: ly at -2 is
  // reached with "ADDR_A_S -2".
  SymbolRef local(const char* name, Identity id, T type, std::int16_t offset,
                  std::int16_t size = 2) {
    return symbols::add_symbol(name, id, type, size, offset, Table::Local, Storage::StAuto);
  }

  // The usual declarations of the examples.
  void declare_program() {
    // Sizes are total bytes, not element counts: 20 bytes make ten ints, and sizeof(a) is expected
    // to be 20.
    global("a", Identity::IdArray, T::TyInt, 20);
    global("b", Identity::IdVariable, T::TyInt);
    global("c", Identity::IdVariable, T::TyInt);
    global("i", Identity::IdVariable, T::TyInt);
    global("n", Identity::IdVariable, T::TyInt);
    global("x", Identity::IdVariable, T::TyInt);
    global("y", Identity::IdVariable, T::TyInt);
    global("u", Identity::IdVariable, T::TyUInt);
    global("ch", Identity::IdVariable, T::TyChar, 1);
    global("uc", Identity::IdVariable, T::TyUChar, 1);
    global("p", Identity::IdPointer, T::TyInt);
    global("q", Identity::IdPointer, T::TyInt);
    global("cp", Identity::IdPointer, T::TyChar);
    global("cq", Identity::IdPointer, T::TyChar);
    global("ca", Identity::IdArray, T::TyChar, 10);
    global("fp", Identity::IdPointer, T::TyInt);
    global("f", Identity::IdFunction, T::TyInt, 0);
    global("g", Identity::IdFunction, T::TyInt, 0);
    global("h", Identity::IdFunction, T::TyInt, 0);
    // The locals lie below one another without overlap: la starts at -30 and its 22 bytes end just
    // below lp at -8. The offsets are repeated as numbers in the expected lists, so moving a local
    // means changing those lists.
    local("ly", Identity::IdVariable, T::TyInt, -2);
    local("lx", Identity::IdVariable, T::TyInt, -4);
    local("lc", Identity::IdVariable, T::TyChar, -5, 1);
    local("lp", Identity::IdPointer, T::TyChar, -8);
    local("la", Identity::IdArray, T::TyInt, -30, 22);
  }

  // Compiles one expression and returns the PCodes it left in the staging
  // buffer; they are dropped afterwards.
  Ops compile(const std::string& text, T* type = nullptr, std::int16_t* value = nullptr) {
    load(text);
    // stage_begin fills in both positions: before is handed back to stage_end, and start is the
    // index of the first PCode belonging to this expression.
    codegen::StagePos before = codegen::kNoPos;
    codegen::StagePos start = codegen::kNoPos;
    codegen::stage_begin(before, start);
    std::int16_t v = 0;
    const T t = parse_expression(v);
    Ops ops;
    // The PCodes are turned into text here, before stage_end drops them. Symbols are named at this
    // point as well, so a function declared implicitly during the parse already has its name.
    for (codegen::StagePos k = start; k < codegen::state.stage_position; ++k) {
      ops.push_back(describe(codegen::state.staging_buffer[static_cast<std::size_t>(k)]));
    }
    codegen::stage_end(before, codegen::kNoPos);
    // A type of TyNone means the expression did not reduce to a constant, and the value then says
    // nothing. Callers that check only the code leave both pointers null.
    if (type != nullptr) *type = t;
    if (value != nullptr) *value = v;
    return ops;
  }

  // The assembly that printing the described PCodes gives.
  std::string render(const Ops& ops) {
    std::string text;
    // Output still waiting is pushed into output_ first, so it becomes part of the saved text and
    // does not mix with the rendering.
    platform::flush(platform::kStdout);
    const std::string saved = output_;
    output_.clear();
    for (const std::string& op : ops) {
      const auto blank = op.find(' ');
      const PCode p = pcode_named(op.substr(0, blank));
      const std::string operand = op.substr(blank + 1);
      std::int16_t value = 0;
      // An operand name is looked up among the locals first and then among the globals, so a local
      // hides a global of the same name. Other operands are plain decimal numbers, such as the -2
      // of "ADDR_A_S -2".
      if (names_symbol(p)) {
        value = symbols::find_local(operand.c_str());
        if (value == symbols::kNoSymbol) value = symbols::find_global(operand.c_str());
      } else {
        value = static_cast<std::int16_t>(std::stoi(operand));
      }
      codegen::print_template(p, value);
    }
    platform::flush(platform::kStdout);
    text = output_;
    // The earlier output has to come back: a caller may compare output_ itself with the result of
    // this function, as the compile_expression test does, and the comparison takes place after
    // this line.
    output_ = saved;
    return text;
  }

  // The assembly compile_condition writes for the text.
  std::string condition(const std::string& text, bool parenthesised = true) {
    // Unlike compile, this checks printed text, because compile_condition writes out its own code.
    // Flushing before the clear keeps earlier output away from the result, and flushing after the
    // call brings in the last of it.
    load(text);
    platform::flush(platform::kStdout);
    output_.clear();
    compile_condition(kFalseLabel, parenthesised);
    platform::flush(platform::kStdout);
    return output_;
  }

  // Each case compiled from a fresh label count, with no diagnostic.
  template <std::size_t N>
  void expect_code(const CodeCase (&cases)[N]) {
    for (const CodeCase& c : cases) {
      // Labels are numbered from 1 in each case, so the expected lists do not depend on the cases
      // before them.
      symbols::state.label_counter = 0;
      // The flag is cleared for each case so that a diagnostic is charged to the text that caused
      // it. The text from diagnostics() may still hold messages of earlier cases.
      input::state.error_shown = false;
      EXPECT_EQ(compile(c.text), c.ops) << c.text;
      EXPECT_FALSE(input::state.error_shown) << c.text << ": " << diagnostics();
    }
  }

  // Each text compiles to a constant of the type and value; with
  // single_load its code is just the load of that value.
  template <std::size_t N>
  void expect_constants(const ConstantCase (&cases)[N], bool single_load) {
    for (const ConstantCase& c : cases) {
      // Starting from TyNone makes a result that is not constant differ from the expected types in
      // the tables.
      T type = T::TyNone;
      std::int16_t value = 0;
      const Ops ops = compile(c.text, &type, &value);
      EXPECT_EQ(type, c.type) << c.text;
      EXPECT_EQ(value, c.value) << c.text;
      if (single_load) {
        EXPECT_EQ(ops, (Ops{"LDW_A_I " + std::to_string(c.value)})) << c.text;
      }
    }
  }

  // Returns the error text gathered since the test began, not just the last message. A test that
  // checks cases one by one has to clear errors_ between them.
  std::string diagnostics() {
    platform::flush(platform::kStderr);
    return errors_;
  }

  std::string source_;
  std::string output_;
  std::string errors_;
};

TEST_F(ExprTest, NumbersHaveTheirValueAndType) {
  // The type follows from the value after it has wrapped to 16 bits: a set top bit gives TyUInt.
  // So 98304 - 65536 = 32768 is unsigned, while 70000 - 65536 = 4464 is int. A minus sign makes
  // the result int, even for 32768. The mixed bases add up as 31 + 15 = 46.
  const ConstantCase cases[] = {
      {"32767;", T::TyInt, 32767},   {"32768;", T::TyUInt, -32768}, {"0x8000;", T::TyUInt, -32768},
      {"65535;", T::TyUInt, -1},     {"0xFFFF;", T::TyUInt, -1},    {"65536;", T::TyInt, 0},
      {"70000;", T::TyInt, 4464},    {"98304;", T::TyUInt, -32768}, {"0;", T::TyInt, 0},
      {"00;", T::TyInt, 0},          {"0x0;", T::TyInt, 0},         {"0X;", T::TyInt, 0},
      {"0x;", T::TyInt, 0},          {"0xFF;", T::TyInt, 255},      {"0Xff;", T::TyInt, 255},
      {"0x1F + 017;", T::TyInt, 46}, {"0777;", T::TyInt, 511},      {"00x10;", T::TyInt, 16},
      {"0x10000;", T::TyInt, 0},     {"-1;", T::TyInt, -1},         {"+-5;", T::TyInt, -5},
      {"+ - -5;", T::TyInt, 5},      {"+ - - -5;", T::TyInt, -5},   {"+-32768;", T::TyInt, -32768},
      {"+ +7;", T::TyInt, 7},
  };
  expect_constants(cases, true);
}

TEST_F(ExprTest, OctalNumberStopsBeforeEightOrNine) {
  T type = T::TyNone;
  // value starts at 1 so that the expected 0 shows it was really set.
  std::int16_t value = 1;
  (void)compile("09;", &type, &value);
  EXPECT_EQ(type, T::TyInt);
  EXPECT_EQ(value, 0);
  // The 9 is not consumed; it stays the current character for whatever parses next.
  EXPECT_EQ(input::state.line.cur_char, '9');
}

TEST_F(ExprTest, CharacterConstantsKeepTheLastTwoCharacters) {
  // Each further character moves the earlier ones up by one byte, and only 16 bits are kept: 'abc'
  // gives 98 * 256 + 99. An octal escape takes at most three digits and stops at an 8, so \1011 is
  // 65 followed by '1', and \18 is 1 followed by '8'. \777 is 511 and keeps its low byte, 255. An
  // unknown escape, \r among them, stands for the letter itself.
  const ConstantCase cases[] = {
      {"'A';", T::TyInt, 65},
      {"'ab';", T::TyInt, 'a' * 256 + 'b'},
      {"'abc';", T::TyInt, 'b' * 256 + 'c'},
      {"'\\n';", T::TyInt, 10},
      {"'\\t';", T::TyInt, 9},
      {"'\\b';", T::TyInt, 8},
      {"'\\f';", T::TyInt, 12},
      {"'\\0';", T::TyInt, 0},
      {"'\\q';", T::TyInt, 'q'},
      {"'\\r';", T::TyInt, 'r'},
      {"'\\'';", T::TyInt, '\''},
      {"'\\\\';", T::TyInt, '\\'},
      {"'\\\"';", T::TyInt, '"'},
      {"'\\101';", T::TyInt, 65},
      {"'\\1011';", T::TyInt, 65 * 256 + '1'},
      {"'\\18';", T::TyInt, 1 * 256 + '8'},
      {"'\\377';", T::TyInt, 255},
      {"'\\777';", T::TyInt, 255},
      {"'\\377\\377';", T::TyInt, -1},
      {"'';", T::TyInt, 0},
  };
  expect_constants(cases, false);
}

TEST_F(ExprTest, StringsGoIntoThePoolWithTheirZeroByte) {
  // A comma list puts four strings into one pool. Their sizes with the zero byte are 3, 5, 3 and
  // 4, giving offsets 0, 3, 8 and 11 and a total of 15. The second "ab" gets its own copy at 8
  // instead of sharing offset 0.
  const Ops ops = compile("(\"ab\", \"a\\tb\\101\", \"ab\", \"q\\\"r\");");
  EXPECT_EQ(ops, (Ops{"ADDR_A_LIT 0", "ADDR_A_LIT 3", "ADDR_A_LIT 8", "ADDR_A_LIT 11"}));
  const std::uint8_t expected[] = {'a', 'b', 0, 'a', 9, 'b', 65, 0, 'a', 'b', 0, 'q', '"', 'r', 0};
  // The sizes must agree before the loop below compares the pool byte by byte, so a mismatch ends
  // the test here.
  ASSERT_EQ(state.literal_size, static_cast<std::int16_t>(sizeof expected));
  for (std::size_t k = 0; k < sizeof expected; ++k) {
    EXPECT_EQ(state.literal_pool[k], expected[k]) << "byte " << k;
  }
}

TEST_F(ExprTest, StoreLiteralWritesLowBytesFirst) {
  // 0x1234 is stored as 0x34 then 0x12. With size 1 just the low byte of -2 is kept, which is
  // 0xFE.
  store_literal(0x1234, 2);
  store_literal(-2, 1);
  EXPECT_EQ(state.literal_size, 3);
  EXPECT_EQ(state.literal_pool[0], 0x34);
  EXPECT_EQ(state.literal_pool[1], 0x12);
  EXPECT_EQ(state.literal_pool[2], 0xFE);
}

TEST_F(ExprTest, StoreLiteralStopsBelowTheLastTwoBytes) {
  // Two bytes at 3496 still fit and bring the size to 3498. From there even one byte is refused
  // and the run ends with status 7, before the size has changed.
  state.literal_size = 3496;
  store_literal(7, 2);
  EXPECT_EQ(state.literal_size, 3498);
  EXPECT_EQ(run_end_status([] { store_literal(7, 1); }), 7);
  EXPECT_NE(diagnostics().find("**** literal queue overflow\n"), std::string::npos);
  EXPECT_EQ(state.literal_size, 3498);
}

TEST_F(ExprTest, ZeroBytesOfStringsMayFillThePool) {
  // An empty string stores nothing but its zero byte, and that byte has a higher limit than
  // store_literal: the size may go from 3498 through 3499 to 3500. The third string finds the pool
  // full and ends the run with status 7.
  load("\"\" \"\" \"\";");
  state.literal_size = 3498;
  std::int16_t offset = 0;
  EXPECT_TRUE(parse_string(offset));
  EXPECT_EQ(offset, 3498);
  EXPECT_TRUE(parse_string(offset));
  EXPECT_EQ(state.literal_size, 3500);
  EXPECT_EQ(run_end_status([&] { (void)parse_string(offset); }), 7);
  EXPECT_NE(diagnostics().find("**** literal queue overflow\n"), std::string::npos);
}

TEST_F(ExprTest, ConstantsFoldLikeTheProcessor) {
  // Folding must give what the PCodes would give at run time. Division truncates toward zero, so 7
  // / 2 + -7 % 2 is 3 - 1 = 2. A shift count of 256 acts as 0, and right shifts copy the sign even
  // for 0xFFFF. The result takes the type of the right operand: 40000 + 1 is int, so halving it
  // gives -25535 / 2 = -12767, while 1 + 40000 is unsigned and gives 40001 / 2 = 20000.
  const ConstantCase cases[] = {
      {"2 + 3 * 4;", T::TyInt, 14},
      {"7 / 2 + -7 % 2;", T::TyInt, 2},
      {"1 << 16;", T::TyInt, 0},
      {"1 << 20;", T::TyInt, 0},
      {"1 << 256;", T::TyInt, 1},
      {"1 << 15;", T::TyInt, -32768},
      {"-8 >> 1;", T::TyInt, -4},
      {"0xFFFF >> 4;", T::TyInt, -1},
      {"-1 >> 16;", T::TyInt, -1},
      {"16 >> 16;", T::TyInt, 0},
      {"-7 / 2;", T::TyInt, -3},
      {"-7 % 2;", T::TyInt, -1},
      {"7 % -2;", T::TyInt, 1},
      {"40000 / 3;", T::TyInt, 13333},
      {"40000 % 3;", T::TyInt, 1},
      {"1 + 40000;", T::TyUInt, -25535},
      {"40000 + 1;", T::TyInt, -25535},
      {"(40000 + 1) / 2;", T::TyInt, -12767},
      {"(1 + 40000) / 2;", T::TyInt, 20000},
      {"300 * 300;", T::TyInt, 24464},
      {"12 & 10;", T::TyInt, 8},
      {"12 | 10;", T::TyInt, 14},
      {"12 ^ 10;", T::TyInt, 6},
      {"5 == 5;", T::TyInt, 1},
      {"5 != 5;", T::TyInt, 0},
      {"-1 < 1;", T::TyInt, 1},
      {"-1 < 40000;", T::TyUInt, 0},
      {"2 <= 2;", T::TyInt, 1},
      {"-2 > -3;", T::TyInt, 1},
      {"65535 > 1;", T::TyInt, 1},
      {"-3 >= -2;", T::TyInt, 0},
      {"~5;", T::TyInt, -6},
      {"!0;", T::TyInt, 1},
      {"!7;", T::TyInt, 0},
      {"-7;", T::TyInt, -7},
      {"- -7;", T::TyInt, 7},
      {"-(3 - 10);", T::TyInt, 7},
      {"2 * 3 + 1;", T::TyInt, 7},
  };
  expect_constants(cases, true);
}

TEST_F(ExprTest, FoldConstantGivesProcessorResults) {
  struct Case {
    std::int16_t left;
    PCode op;
    std::int16_t right;
    std::int16_t result;
  };
  // The U operations read the operands as 0 to 65535: -1 divided by 2 is 65535 / 2 = 32767, and
  // 65535 % 10 is 5. Shifts use the low byte of the count, so 0x101 shifts by 1 and 0x102 by 2.
  // NEG_A takes no second operand; folding it still succeeds, with 0.
  const Case cases[] = {
      {32767, PCode::ADD_AB, 1, -32768}, {-32768, PCode::SUB_AB, 1, 32767},
      {-1, PCode::UMUL_AB, -1, 1},       {-1, PCode::UDIV_AB, 2, 32767},
      {-1, PCode::UMOD_AB, 10, 5},       {-32768, PCode::DIV_AB, 2, -16384},
      {-4, PCode::SAR_BA, 0x101, -2},    {3, PCode::SHL_BA, 0x102, 12},
      {-1, PCode::CMP_ULT, 1, 0},        {-1, PCode::CMP_UGE, 1, 1},
      {1, PCode::CMP_ULE, 1, 1},         {-1, PCode::CMP_UGT, 1, 1},
      {5, PCode::NEG_A, 5, 0},
  };
  for (const Case& c : cases) {
    // An odd starting value makes a result that was left untouched stand out.
    std::int16_t result = 12345;
    EXPECT_TRUE(fold_constant(c.left, c.op, c.right, result)) << codegen::pcode_name(c.op);
    EXPECT_EQ(result, c.result) << c.left << " " << codegen::pcode_name(c.op) << " " << c.right;
  }
}

TEST_F(ExprTest, TrappingDivisionsAreNotFolded) {
  // A false return tells the caller to keep the division as code. A zero divisor is refused by the
  // four division PCodes alike.
  const PCode divisions[] = {PCode::DIV_AB, PCode::MOD_AB, PCode::UDIV_AB, PCode::UMOD_AB};
  for (const PCode op : divisions) {
    std::int16_t result = 0;
    EXPECT_FALSE(fold_constant(5, op, 0, result)) << codegen::pcode_name(op);
  }
  std::int16_t result = 0;
  // -32768 / -1 would be 32768, which does not fit in a signed word, so both signed forms are
  // refused. Read as unsigned it is 32768 / 65535 = 0, which folds.
  EXPECT_FALSE(fold_constant(-32768, PCode::DIV_AB, -1, result));
  EXPECT_FALSE(fold_constant(-32768, PCode::MOD_AB, -1, result));
  EXPECT_TRUE(fold_constant(-32768, PCode::UDIV_AB, -1, result));
  EXPECT_EQ(result, 0);
}

TEST_F(ExprTest, TrappingDivisionsAreLeftToRunTime) {
  // The left constant goes into B and the right into A; SWAP_AB then puts the dividend into A,
  // where the division expects it. In the last case 3 - 3 still folds to 0, the division stays,
  // and the 2 can then no longer be folded, so it is added through B at the end.
  const CodeCase cases[] = {
      {"1 / 0;", {"LDW_B_I 1", "LDW_A_I 0", "SWAP_AB 0", "DIV_AB 0"}},
      {"1 % 0;", {"LDW_B_I 1", "LDW_A_I 0", "SWAP_AB 0", "MOD_AB 0"}},
      {"40000 / 0;", {"LDW_B_I -25536", "LDW_A_I 0", "SWAP_AB 0", "UDIV_AB 0"}},
      {"(-32767 - 1) / -1;", {"LDW_B_I -32768", "LDW_A_I -1", "SWAP_AB 0", "DIV_AB 0"}},
      {"(-32767 - 1) % -1;", {"LDW_B_I -32768", "LDW_A_I -1", "SWAP_AB 0", "MOD_AB 0"}},
      {"2 + 6 / (3 - 3);",
       {"LDW_B_I 6", "LDW_A_I 0", "SWAP_AB 0", "DIV_AB 0", "LDW_B_I 2", "ADD_AB 0"}},
  };
  for (const CodeCase& c : cases) {
    // Starting from TyInt shows that TyNone was really reported: the value is known only at run
    // time, so the enclosing expression must not treat it as a constant.
    T type = T::TyInt;
    EXPECT_EQ(compile(c.text, &type), c.ops) << c.text;
    EXPECT_EQ(type, T::TyNone) << c.text;
  }
}

TEST_F(ExprTest, DivisionLeftToRunTimeIsNotAConstantExpression) {
  load("1 / 0;");
  std::int16_t value = 0;
  EXPECT_EQ(constant_expression(value), T::TyNone);
  // The code staged for the division is gone too, and the staging buffer is idle again after the
  // failure.
  EXPECT_EQ(codegen::state.stage_position, codegen::kNoPos);
  EXPECT_NE(diagnostics().find("**** must be constant expression\n"), std::string::npos);
}

TEST_F(ExprTest, OperatorLevelExamples) {
  declare_program();
  // A global is stored by name after its value is ready. A local needs its address first: in B
  // when the right side is a constant, which leaves B alone, but on the stack when it is not, as
  // in "lc = ch". For "ly += 3" the address is pushed, the old value is read through B, and POP_B
  // brings the address back for the store. b - c - 1 groups from the left, and & binds before ^,
  // which binds before |.
  const CodeCase cases[] = {
      {"b = c + 1;", {"LDW_A_M c", "LDW_B_I 1", "ADD_AB 0", "STW_M_A b"}},
      {"x = 2 * 3 + 1;", {"LDW_A_I 7", "STW_M_A x"}},
      {"x = c ? b : y;",
       {"LDW_A_M c", "JMP_IF_Z 1", "LDW_A_M b", "JMP_L 2", "LABEL 1", "LDW_A_M y", "LABEL 2",
        "STW_M_A x"}},
      {"ly += 3;",
       {"ADDR_A_S -2", "PUSH_A 0", "MOV_B_A 0", "LDW_A_X 0", "LDW_B_I 3", "ADD_AB 0", "POP_B 0",
        "STW_X_A 0"}},
      {"ly = 5;", {"ADDR_A_S -2", "MOV_B_A 0", "LDW_A_I 5", "STW_X_A 0"}},
      {"x = y = 0;", {"LDW_A_I 0", "STW_M_A y", "STW_M_A x"}},
      {"x <<= 2;", {"LDW_A_M x", "MOV_B_A 0", "LDW_A_I 2", "SHL_BA 0", "STW_M_A x"}},
      {"u /= 3;", {"LDW_A_M u", "MOV_B_A 0", "LDW_A_I 3", "SWAP_AB 0", "UDIV_AB 0", "STW_M_A u"}},
      {"x = b || c;",
       {"LDW_A_M b", "JMP_IF_NZ 1", "LDW_A_M c", "JMP_IF_NZ 1", "LDW_A_I 0", "JMP_L 2", "LABEL 1",
        "LDW_A_I 1", "LABEL 2", "STW_M_A x"}},
      {"x = b && 1;",
       {"LDW_A_M b", "JMP_IF_Z 1", "LDW_A_I 1", "JMP_IF_Z 1", "LDW_A_I 1", "JMP_L 2", "LABEL 1",
        "LDW_A_I 0", "LABEL 2", "STW_M_A x"}},
      {"1 ? 2 : 3;",
       {"LDW_A_I 1", "JMP_IF_Z 1", "LDW_A_I 2", "JMP_L 2", "LABEL 1", "LDW_A_I 3", "LABEL 2"}},
      {"x = b ^ c & y | 1;",
       {"LDW_A_M b", "PUSH_A 0", "LDW_A_M c", "PUSH_A 0", "LDW_A_M y", "POP_B 0", "AND_AB 0",
        "POP_B 0", "XOR_AB 0", "MOV_B_A 0", "LDW_A_I 1", "OR_AB 0", "STW_M_A x"}},
      {"x = b - c - 1;",
       {"LDW_A_M b", "PUSH_A 0", "LDW_A_M c", "POP_B 0", "SWAP_AB 0", "SUB_AB 0", "MOV_B_A 0",
        "LDW_A_I 1", "SWAP_AB 0", "SUB_AB 0", "STW_M_A x"}},
      {"ch = uc;", {"LDUB_A_M uc", "STB_M_A ch"}},
      {"lc = ch;", {"ADDR_A_S -5", "PUSH_A 0", "LDB_A_M ch", "POP_B 0", "STB_X_A 0"}},
      {"x = *lp;",
       {"ADDR_A_S -8", "MOV_B_A 0", "LDW_A_X 0", "MOV_B_A 0", "LDB_A_X 0", "STW_M_A x"}},
  };
  expect_code(cases);
}

TEST_F(ExprTest, OperatorFollowedByEqualsOrItselfIsNotTaken) {
  declare_program();
  // "<<" followed by "=" is not a shift, so the text goes on to match "<<=". In "b**p" and "b &&&
  // c" the doubled or tripled sign matches no operator; the expression ends after b with no
  // diagnostic, and the rest of the line stays unread.
  const CodeCase cases[] = {
      {"x<<=2;", {"LDW_A_M x", "MOV_B_A 0", "LDW_A_I 2", "SHL_BA 0", "STW_M_A x"}},
      {"b<=c;", {"LDW_A_M b", "PUSH_A 0", "LDW_A_M c", "POP_B 0", "CMP_LE 0"}},
      {"b**p;", {"LDW_A_M b"}},
      {"b &&& c;", {"LDW_A_M b"}},
  };
  expect_code(cases);
}

TEST_F(ExprTest, UnaryPostfixAndPrimaryExamples) {
  declare_program();
  // An int index is doubled to bytes at run time, or beforehand when constant: a[3] adds 6 and
  // a[0] adds nothing. Char elements are not scaled. A postfix step stores the new value and then
  // undoes the step in A, so y = lx++ sees the old value. Pointer steps use the element size, 2
  // for p and 1 for cp. In (b, c) = 1 the last element is still an lvalue, so c is stored without
  // being loaded.
  const CodeCase cases[] = {
      {"n = a[i];",
       {"ADDR_A_M a", "PUSH_A 0", "LDW_A_M i", "POP_B 0", "DBL_A 0", "ADD_AB 0", "MOV_B_A 0",
        "LDW_A_X 0", "STW_M_A n"}},
      {"a[3] = 0;", {"ADDR_A_M a", "LDW_B_I 6", "ADD_AB 0", "MOV_B_A 0", "LDW_A_I 0", "STW_X_A 0"}},
      {"a[0];", {"ADDR_A_M a", "MOV_B_A 0", "LDW_A_X 0"}},
      {"ca[i];",
       {"ADDR_A_M ca", "PUSH_A 0", "LDW_A_M i", "POP_B 0", "ADD_AB 0", "MOV_B_A 0", "LDB_A_X 0"}},
      {"ca[2+3];", {"ADDR_A_M ca", "LDW_B_I 5", "ADD_AB 0", "MOV_B_A 0", "LDB_A_X 0"}},
      {"p[i];",
       {"LDW_A_M p", "PUSH_A 0", "LDW_A_M i", "POP_B 0", "DBL_A 0", "ADD_AB 0", "MOV_B_A 0",
        "LDW_A_X 0"}},
      {"la[1];", {"ADDR_A_S -30", "LDW_B_I 2", "ADD_AB 0", "MOV_B_A 0", "LDW_A_X 0"}},
      {"*p = ch;", {"LDW_A_M p", "PUSH_A 0", "LDB_A_M ch", "POP_B 0", "STW_X_A 0"}},
      {"y = lx++;",
       {"ADDR_A_S -4", "MOV_B_A 0", "LDW_A_X 0", "INC_A_N 1", "STW_X_A 0", "DEC_A_N 1",
        "STW_M_A y"}},
      {"--lx;", {"ADDR_A_S -4", "MOV_B_A 0", "LDW_A_X 0", "DEC_A_N 1", "STW_X_A 0"}},
      {"x--;", {"LDW_A_M x", "DEC_A_N 1", "STW_M_A x", "INC_A_N 1"}},
      {"++p;", {"LDW_A_M p", "INC_A_N 2", "STW_M_A p"}},
      {"cp++;", {"LDW_A_M cp", "INC_A_N 1", "STW_M_A cp", "DEC_A_N 1"}},
      {"lp--;", {"ADDR_A_S -8", "MOV_B_A 0", "LDW_A_X 0", "DEC_A_N 1", "STW_X_A 0", "INC_A_N 1"}},
      {"(*p)++;", {"LDW_A_M p", "MOV_B_A 0", "LDW_A_X 0", "INC_A_N 1", "STW_X_A 0", "DEC_A_N 1"}},
      {"&a[1];", {"ADDR_A_M a", "LDW_B_I 2", "ADD_AB 0"}},
      {"&x;", {"ADDR_A_M x"}},
      {"&lx;", {"ADDR_A_S -4"}},
      {"y = -5;", {"LDW_A_I -5", "STW_M_A y"}},
      {"y = sizeof(int);", {"LDW_A_I 2", "STW_M_A y"}},
      {"y = *5;", {"LDW_A_I 5", "MOV_B_A 0", "LDW_A_X 0", "STW_M_A y"}},
      {"y = *ch;", {"LDB_A_M ch", "MOV_B_A 0", "LDB_A_X 0", "STW_M_A y"}},
      {"y = ~x;", {"LDW_A_M x", "NOT_A 0", "STW_M_A y"}},
      {"y = !x;", {"LDW_A_M x", "LNOT_A 0", "STW_M_A y"}},
      {"y = -x;", {"LDW_A_M x", "NEG_A 0", "STW_M_A y"}},
      {"(b, c) = 1;", {"LDW_A_I 1", "STW_M_A c"}},
      {"y = f;", {"ADDR_A_M f", "STW_M_A y"}},
  };
  expect_code(cases);
}

TEST_F(ExprTest, UndeclaredNameBecomesAnImplicitFunction) {
  declare_program();
  // A name found nowhere does not fail: it enters the global table as a function returning int,
  // and its use as a value is its address.
  EXPECT_EQ(compile("y = foo;"), (Ops{"ADDR_A_M foo", "STW_M_A y"}));
  const SymbolRef s = symbols::find_global("foo");
  ASSERT_NE(s, symbols::kNoSymbol);
  EXPECT_EQ(symbols::identity(s), Identity::IdFunction);
  EXPECT_EQ(symbols::data_type(s), T::TyInt);
  EXPECT_EQ(symbols::storage(s), Storage::StImplicit);
  // A call declares the name in the same way. The single argument takes one word, which ADJ_SP 2
  // removes afterwards.
  EXPECT_EQ(compile("bar(1);"),
            (Ops{"LDW_A_I 1", "PUSH_A 0", "SET_ARGC 1", "CALL_M bar", "ADJ_SP 2"}));
}

TEST_F(ExprTest, SizeofTakesATypeOrAName) {
  declare_program();
  // 40000 bytes do not fit a signed size and are held as -25536; sizeof then has to report TyUInt.
  // The other array, at 32767, is the largest size that remains int. In sizeof(big) / 2 the
  // division is unsigned and gives 20000, with the type of the right operand.
  global("big", Identity::IdArray, T::TyChar, -25536);
  global("edge", Identity::IdArray, T::TyChar, 32767);
  const ConstantCase cases[] = {
      {"sizeof x;", T::TyInt, 2},
      {"sizeof(x);", T::TyInt, 2},
      {"sizeof(ch);", T::TyInt, 1},
      {"sizeof(char);", T::TyInt, 1},
      {"sizeof(unsigned char);", T::TyInt, 1},
      {"sizeof(unsigned);", T::TyInt, 2},
      {"sizeof(char *);", T::TyInt, 2},
      {"sizeof(int);", T::TyInt, 2},
      {"sizeof(a);", T::TyInt, 20},
      {"sizeof(la);", T::TyInt, 22},
      {"sizeof(edge);", T::TyInt, 32767},
      {"sizeof(big);", T::TyUInt, -25536},
      {"sizeof(big) / 2;", T::TyInt, 20000},
      {"-sizeof(int);", T::TyInt, -2},
  };
  expect_constants(cases, false);
  EXPECT_FALSE(input::state.error_shown);
}

TEST_F(ExprTest, CallExamples) {
  declare_program();
  global("MIVOARGC", Identity::IdFunction, T::TyInt, 0);
  // Arguments are pushed from left to right, a word each, chars included, so ADJ_SP removes twice
  // their number. For a call through a pointer the address is pushed first; SWAP_A_TOS trades it
  // for the argument, which leaves the argument on the stack and the address in A for CALL_A. A
  // call of MIVOARGC gets no SET_ARGC.
  const CodeCase cases[] = {
      {"x = f(b, 1);",
       {"LDW_A_M b", "PUSH_A 0", "LDW_A_I 1", "PUSH_A 0", "SET_ARGC 2", "CALL_M f", "ADJ_SP 4",
        "STW_M_A x"}},
      {"f();", {"SET_ARGC 0", "CALL_M f", "ADJ_SP 0"}},
      {"f(1, 2, 3);",
       {"LDW_A_I 1", "PUSH_A 0", "LDW_A_I 2", "PUSH_A 0", "LDW_A_I 3", "PUSH_A 0", "SET_ARGC 3",
        "CALL_M f", "ADJ_SP 6"}},
      {"n = MIVOARGC();", {"CALL_M MIVOARGC", "ADJ_SP 0", "STW_M_A n"}},
      {"MIVOARGC(1);", {"LDW_A_I 1", "PUSH_A 0", "CALL_M MIVOARGC", "ADJ_SP 2"}},
      {"fp(x);",
       {"LDW_A_M fp", "PUSH_A 0", "LDW_A_M x", "SWAP_A_TOS 0", "SET_ARGC 1", "CALL_A 0",
        "ADJ_SP 2"}},
      {"(*fp)(x);",
       {"LDW_A_M fp", "PUSH_A 0", "LDW_A_M x", "SWAP_A_TOS 0", "SET_ARGC 1", "CALL_A 0",
        "ADJ_SP 2"}},
      {"fp();", {"LDW_A_M fp", "SET_ARGC 0", "CALL_A 0", "ADJ_SP 0"}},
      {"g(h(1));",
       {"LDW_A_I 1", "PUSH_A 0", "SET_ARGC 1", "CALL_M h", "ADJ_SP 2", "PUSH_A 0", "SET_ARGC 1",
        "CALL_M g", "ADJ_SP 2"}},
      {"f(ca, \"s\", ch);",
       {"ADDR_A_M ca", "PUSH_A 0", "ADDR_A_LIT 0", "PUSH_A 0", "LDB_A_M ch", "PUSH_A 0",
        "SET_ARGC 3", "CALL_M f", "ADJ_SP 6"}},
      {"f(i++, i);",
       {"LDW_A_M i", "INC_A_N 1", "STW_M_A i", "DEC_A_N 1", "PUSH_A 0", "LDW_A_M i", "PUSH_A 0",
        "SET_ARGC 2", "CALL_M f", "ADJ_SP 4"}},
  };
  expect_code(cases);
  // What each call pushes is counted off again by its ADJ_SP, so the level returns to where it
  // began.
  EXPECT_EQ(codegen::state.stack_level, 0);
}

TEST_F(ExprTest, CallKeepsTheStackLevel) {
  declare_program();
  // A level other than 0 shows that the nested calls go back to the level they found instead of
  // resetting it to 0.
  codegen::state.stack_level = -6;
  EXPECT_EQ(compile("f(1, g(2, 3));").back(), "ADJ_SP 4");
  EXPECT_EQ(codegen::state.stack_level, -6);
}

TEST_F(ExprTest, TypingScalingAndFoldingExamples) {
  declare_program();
  // Operand order matters for - and /, so those swap the registers, while + can take a constant
  // straight into B. Scaling applies to the number and not the pointer: DBL_B for "i + p", DBL_A
  // for "p + i". The byte difference p - q is halved by shifting right by 1, but char pointers and
  // mixed kinds are left in bytes. An unsigned or pointer operand selects CMP_ULT and the unsigned
  // division or multiplication, whereas u >> 1 still uses SAR_BA.
  const CodeCase cases[] = {
      {"y = x - 1;", {"LDW_A_M x", "MOV_B_A 0", "LDW_A_I 1", "SWAP_AB 0", "SUB_AB 0", "STW_M_A y"}},
      {"y = 10 - x;", {"LDW_A_M x", "LDW_B_I 10", "SWAP_AB 0", "SUB_AB 0", "STW_M_A y"}},
      {"y = x * i;", {"LDW_A_M x", "PUSH_A 0", "LDW_A_M i", "POP_B 0", "MUL_AB 0", "STW_M_A y"}},
      {"p + i;", {"LDW_A_M p", "PUSH_A 0", "LDW_A_M i", "POP_B 0", "DBL_A 0", "ADD_AB 0"}},
      {"i + p;", {"LDW_A_M i", "PUSH_A 0", "LDW_A_M p", "POP_B 0", "DBL_B 0", "ADD_AB 0"}},
      {"p + 3;", {"LDW_A_M p", "LDW_B_I 6", "ADD_AB 0"}},
      {"3 + p;", {"LDW_A_M p", "LDW_B_I 6", "ADD_AB 0"}},
      {"p - 1;", {"LDW_A_M p", "MOV_B_A 0", "LDW_A_I 2", "SWAP_AB 0", "SUB_AB 0"}},
      {"cp + 1;", {"LDW_A_M cp", "LDW_B_I 1", "ADD_AB 0"}},
      {"cp - 1;", {"LDW_A_M cp", "MOV_B_A 0", "LDW_A_I 1", "SWAP_AB 0", "SUB_AB 0"}},
      {"p - q;",
       {"LDW_A_M p", "PUSH_A 0", "LDW_A_M q", "POP_B 0", "SWAP_AB 0", "SUB_AB 0", "SWAP_AB 0",
        "LDW_A_I 1", "SAR_BA 0"}},
      {"(p - q) + 1;",
       {"LDW_A_M p", "PUSH_A 0", "LDW_A_M q", "POP_B 0", "SWAP_AB 0", "SUB_AB 0", "SWAP_AB 0",
        "LDW_A_I 1", "SAR_BA 0", "LDW_B_I 1", "ADD_AB 0"}},
      {"cp - cq;", {"LDW_A_M cp", "PUSH_A 0", "LDW_A_M cq", "POP_B 0", "SWAP_AB 0", "SUB_AB 0"}},
      {"p - cq;", {"LDW_A_M p", "PUSH_A 0", "LDW_A_M cq", "POP_B 0", "SWAP_AB 0", "SUB_AB 0"}},
      {"u / 2;", {"LDW_A_M u", "MOV_B_A 0", "LDW_A_I 2", "SWAP_AB 0", "UDIV_AB 0"}},
      {"p < q;", {"LDW_A_M p", "PUSH_A 0", "LDW_A_M q", "POP_B 0", "CMP_ULT 0"}},
      {"x < i;", {"LDW_A_M x", "PUSH_A 0", "LDW_A_M i", "POP_B 0", "CMP_LT 0"}},
      {"x < 40000;", {"LDW_A_M x", "MOV_B_A 0", "LDW_A_I -25536", "CMP_ULT 0"}},
      {"uc < x;", {"LDUB_A_M uc", "PUSH_A 0", "LDW_A_M x", "POP_B 0", "CMP_ULT 0"}},
      {"(u + 1) < x;",
       {"LDW_A_M u", "LDW_B_I 1", "ADD_AB 0", "PUSH_A 0", "LDW_A_M x", "POP_B 0", "CMP_ULT 0"}},
      {"(1 + u) * 3;",
       {"LDW_A_M u", "LDW_B_I 1", "ADD_AB 0", "MOV_B_A 0", "LDW_A_I 3", "UMUL_AB 0"}},
      {"x >> 1;", {"LDW_A_M x", "MOV_B_A 0", "LDW_A_I 1", "SAR_BA 0"}},
      {"u >> 1;", {"LDW_A_M u", "MOV_B_A 0", "LDW_A_I 1", "SAR_BA 0"}},
      {"x + 2 * 3;", {"LDW_A_M x", "LDW_B_I 6", "ADD_AB 0"}},
      {"y = 7 / 2 + -7 % 2;", {"LDW_A_I 2", "STW_M_A y"}},
      {"x % -3;", {"LDW_A_M x", "MOV_B_A 0", "LDW_A_I -3", "SWAP_AB 0", "MOD_AB 0"}},
      {"x = (40000 + 1) / x;",
       {"LDW_A_M x", "LDW_B_I -25535", "SWAP_AB 0", "DIV_AB 0", "STW_M_A x"}},
      {"x = (1 + 40000) / x;",
       {"LDW_A_M x", "LDW_B_I -25535", "SWAP_AB 0", "UDIV_AB 0", "STW_M_A x"}},
  };
  expect_code(cases);
  EXPECT_EQ(codegen::state.stack_level, 0);
}

TEST_F(ExprTest, PointerKeepsItsElementTypeThroughArithmetic) {
  declare_program();
  // The access after MOV_B_A shows which element type survived: a byte load or store for a char
  // pointer, a word otherwise. In the last case neither branch is a pointer, so a word is read,
  // and the unsigned condition does not change that.
  const CodeCase cases[] = {
      // An unsigned index does not turn the char pointer into an int one.
      {"*(cp + u) = 'Q';",
       {"LDW_A_M cp", "PUSH_A 0", "LDW_A_M u", "POP_B 0", "ADD_AB 0", "MOV_B_A 0", "LDW_A_I 81",
        "STB_X_A 0"}},
      {"*(u + cp) = 'Q';",
       {"LDW_A_M u", "PUSH_A 0", "LDW_A_M cp", "POP_B 0", "ADD_AB 0", "MOV_B_A 0", "LDW_A_I 81",
        "STB_X_A 0"}},
      {"x = *(cp + uc);",
       {"LDW_A_M cp", "PUSH_A 0", "LDUB_A_M uc", "POP_B 0", "ADD_AB 0", "MOV_B_A 0", "LDB_A_X 0",
        "STW_M_A x"}},
      // The branch that gives the pointer gives its element type.
      {"x = *(n ? cp : cq);",
       {"LDW_A_M n", "JMP_IF_Z 1", "LDW_A_M cp", "JMP_L 2", "LABEL 1", "LDW_A_M cq", "LABEL 2",
        "MOV_B_A 0", "LDB_A_X 0", "STW_M_A x"}},
      {"x = *(n ? 0 : cp);",
       {"LDW_A_M n", "JMP_IF_Z 1", "LDW_A_I 0", "JMP_L 2", "LABEL 1", "LDW_A_M cp", "LABEL 2",
        "MOV_B_A 0", "LDB_A_X 0", "STW_M_A x"}},
      {"x = *(u ? n : y);",
       {"LDW_A_M u", "JMP_IF_Z 1", "LDW_A_M n", "JMP_L 2", "LABEL 1", "LDW_A_M y", "LABEL 2",
        "MOV_B_A 0", "LDW_A_X 0", "STW_M_A x"}},
  };
  expect_code(cases);
}

TEST_F(ExprTest, ComparisonOfPointersIsAPlainNumber) {
  declare_program();
  // If the comparison still carried its pointer operand, the additions below would contain DBL_A
  // or DBL_B, and the conditional would report mismatched expressions as it does for a pointer
  // beside a number.
  const CodeCase cases[] = {
      // Neither side is doubled: the truth value is not an int pointer.
      {"n += (p != 0);",
       {"LDW_A_M n", "PUSH_A 0", "LDW_A_M p", "MOV_B_A 0", "LDW_A_I 0", "CMP_NE 0", "POP_B 0",
        "ADD_AB 0", "STW_M_A n"}},
      {"x = (p == q) + 1;",
       {"LDW_A_M p", "PUSH_A 0", "LDW_A_M q", "POP_B 0", "CMP_EQ 0", "LDW_B_I 1", "ADD_AB 0",
        "STW_M_A x"}},
      // A truth value and a number are branches of the same kind.
      {"x = n ? (p == 0) : y;",
       {"LDW_A_M n", "JMP_IF_Z 1", "LDW_A_M p", "MOV_B_A 0", "LDW_A_I 0", "CMP_EQ 0", "JMP_L 2",
        "LABEL 1", "LDW_A_M y", "LABEL 2", "STW_M_A x"}},
  };
  expect_code(cases);
}

TEST_F(ExprTest, ConditionalResultSignednessFollowsTheCondition) {
  declare_program();
  // Without a pointer result the condition's symbol still decides.
  EXPECT_EQ(compile("(u ? x : y) / 2;").back(), "UDIV_AB 0");
  // The unsigned u is a branch here and not the condition, so the division is signed.
  EXPECT_EQ(compile("(x ? u : y) / 2;").back(), "DIV_AB 0");
}

TEST_F(ExprTest, ParenthesisedListKeepsTheEffectsOfItsElements) {
  declare_program();
  // The code of the earlier elements has to stay in front of the load of the last one. Folding "+
  // 3" into the 2 would lose that order, so a list counts as not constant even when it ends in a
  // constant.
  const CodeCase cases[] = {
      {"x = (f(), 2);", {"SET_ARGC 0", "CALL_M f", "ADJ_SP 0", "LDW_A_I 2", "STW_M_A x"}},
      {"x = (y = 1, 2) + 3;",
       {"LDW_A_I 1", "STW_M_A y", "LDW_A_I 2", "LDW_B_I 3", "ADD_AB 0", "STW_M_A x"}},
      {"x = (2);", {"LDW_A_I 2", "STW_M_A x"}},
  };
  expect_code(cases);
  T type = T::TyNone;
  (void)compile("(y = 1, 2);", &type);
  // With more than one element the type is TyNone, while plain parentheses around a single
  // constant, checked next, leave it a constant.
  EXPECT_EQ(type, T::TyNone);
  (void)compile("(2);", &type);
  EXPECT_EQ(type, T::TyInt);
}

TEST_F(ExprTest, ConditionsTestAgainstZeroWithOneJump) {
  declare_program();
  // The jump is taken when the condition is false, so it tests the opposite: x < 0 jumps on GE0.
  // With the zero on the left, just == and != get the short form, and 0 < x keeps its comparison.
  // For an unsigned value, >= 0 cannot fail and needs no jump, < 0 cannot hold and jumps outright,
  // and <= 0 is the same as == 0. Constant conditions load nothing: 1 gives no code, 0 a bare
  // jump.
  const CodeCase cases[] = {
      {"(x < 0);", {"LDW_A_M x", "JMP_IF_GE0 99"}},
      {"(x == 0);", {"LDW_A_M x", "JMP_IF_NZ 99"}},
      {"(0 == x);", {"LDW_A_M x", "JMP_IF_NZ 99"}},
      {"(x != 0);", {"LDW_A_M x", "JMP_IF_Z 99"}},
      {"(0 != x);", {"LDW_A_M x", "JMP_IF_Z 99"}},
      {"(x <= 0);", {"LDW_A_M x", "JMP_IF_GT0 99"}},
      {"(x > 0);", {"LDW_A_M x", "JMP_IF_LE0 99"}},
      {"(x >= 0);", {"LDW_A_M x", "JMP_IF_NEG 99"}},
      {"(0 < x);", {"LDW_A_M x", "LDW_B_I 0", "CMP_LT 0", "JMP_IF_Z 99"}},
      {"(u >= 0);", {"LDW_A_M u"}},
      {"(u < 0);", {"LDW_A_M u", "JMP_L 99"}},
      {"(u <= 0);", {"LDW_A_M u", "JMP_IF_NZ 99"}},
      {"(u > 0);", {"LDW_A_M u", "JMP_IF_Z 99"}},
      {"(x);", {"LDW_A_M x", "JMP_IF_Z 99"}},
      {"(x < 1);", {"LDW_A_M x", "MOV_B_A 0", "LDW_A_I 1", "CMP_LT 0", "JMP_IF_Z 99"}},
      {"(x + 0);", {"LDW_A_M x", "LDW_B_I 0", "ADD_AB 0", "JMP_IF_Z 99"}},
      {"((x == 0));", {"LDW_A_M x", "JMP_IF_NZ 99"}},
      {"(!x);", {"LDW_A_M x", "LNOT_A 0", "JMP_IF_Z 99"}},
      {"(b || c);",
       {"LDW_A_M b", "JMP_IF_NZ 1", "LDW_A_M c", "JMP_IF_NZ 1", "LDW_A_I 0", "JMP_L 2", "LABEL 1",
        "LDW_A_I 1", "LABEL 2", "JMP_IF_Z 99"}},
      {"(1);", {}},
      {"(0);", {"JMP_L 99"}},
      {"(2 - 2);", {"JMP_L 99"}},
      {"(b = f(), b);",
       {"SET_ARGC 0", "CALL_M f", "ADJ_SP 0", "STW_M_A b", "LDW_A_M b", "JMP_IF_Z 99"}},
      // The store of the assignment stays, although the value stored came
      // from a comparison and the right side is a zero.
      {"(y = x == 0);",
       {"LDW_A_M x", "MOV_B_A 0", "LDW_A_I 0", "CMP_EQ 0", "STW_M_A y", "JMP_IF_Z 99"}},
      // The call through the comparison's value stays and its result is tested.
      {"((x == 0)());",
       {"LDW_A_M x", "MOV_B_A 0", "LDW_A_I 0", "CMP_EQ 0", "SET_ARGC 0", "CALL_A 0", "ADJ_SP 0",
        "JMP_IF_Z 99"}},
      {"(*(b == c) = 0);",
       {"LDW_A_M b", "PUSH_A 0", "LDW_A_M c", "POP_B 0", "CMP_EQ 0", "MOV_B_A 0", "LDW_A_I 0",
        "STW_X_A 0", "JMP_IF_Z 99"}},
  };
  for (const CodeCase& c : cases) {
    symbols::state.label_counter = 0;
    // The code is already printed when condition returns, so the expected PCodes are rendered to
    // assembly and the two texts compared.
    const std::string text = condition(c.text);
    EXPECT_EQ(text, render(c.ops)) << c.text;
    // compile_condition must leave the staging buffer idle, or the next expression would be staged
    // behind leftovers.
    EXPECT_EQ(codegen::state.stage_position, codegen::kNoPos) << c.text;
  }
}

TEST_F(ExprTest, ConditionWithoutParentheses) {
  declare_program();
  // Without parentheses the condition simply ends at the ";", which stays the current character,
  // and no missing token is reported.
  EXPECT_EQ(condition("x == 0;", false), render({"LDW_A_M x", "JMP_IF_NZ 99"}));
  EXPECT_FALSE(input::state.error_shown);
  EXPECT_EQ(input::state.line.cur_char, ';');
}

TEST_F(ExprTest, CompileExpressionFlushesEachPartAndRestoresValueUsed) {
  declare_program();
  load("x = 1, y = 2;");
  platform::flush(platform::kStdout);
  output_.clear();
  // The argument says that the value of the expression is not needed. The flag for this is global,
  // so it has to be back at true afterwards for code compiled later.
  compile_expression(false);
  EXPECT_TRUE(codegen::state.value_used);
  platform::flush(platform::kStdout);
  EXPECT_EQ(output_, render({"LDW_A_I 1", "STW_M_A x", "LDW_A_I 2", "STW_M_A y"}));
  EXPECT_EQ(codegen::state.stage_position, codegen::kNoPos);
  EXPECT_EQ(input::state.line.cur_char, ';');
}

// The message is given without its "**** " prefix. The PCodes are what remains after the compiler
// has recovered, so the tests also fix how parsing goes on after an error.
struct DiagnosticCase {
  const char* text;
  const char* message;
  Ops ops;
};

TEST_F(ExprTest, DiagnosticsOfExpressions) {
  declare_program();
  // Recovery differs by case. A failed assignment leaves the left side and does not compile the
  // right one. A missing ":" is treated as if it were there. An invalid operand becomes the
  // constant 0. sizeof(b+1) takes the 2 of b, reports the missing parenthesis and goes on with +1,
  // hence 3. In a[1][2] both indexes are doubled and added, 2 and then 4, in spite of the message.
  const DiagnosticCase cases[] = {
      {"5 = x;", "must be lvalue", {"LDW_A_I 5"}},
      {"b + c = x;",
       "must be lvalue",
       {"LDW_A_M b", "PUSH_A 0", "LDW_A_M c", "POP_B 0", "ADD_AB 0"}},
      {"++5;", "must be lvalue", {"LDW_A_I 5"}},
      {"(b+c)++;", "must be lvalue", {"LDW_A_M b", "PUSH_A 0", "LDW_A_M c", "POP_B 0", "ADD_AB 0"}},
      {"x = n ? p : b;",
       "mismatched expressions",
       {"LDW_A_M n", "JMP_IF_Z 1", "LDW_A_M p", "JMP_L 2", "LABEL 1", "LDW_A_M b", "LABEL 2",
        "STW_M_A x"}},
      {"x = c ? b y;",
       "missing token",
       {"LDW_A_M c", "JMP_IF_Z 1", "LDW_A_M b", "JMP_L 2", "LABEL 1", "LDW_A_M y", "LABEL 2",
        "STW_M_A x"}},
      {"f(b y);", "missing token", {"LDW_A_M b", "PUSH_A 0", "SET_ARGC 1", "CALL_M f", "ADJ_SP 2"}},
      {"x = (b;", "missing token", {"LDW_A_M b", "STW_M_A x"}},
      {"x = sizeof(f);", "must be object or type", {"LDW_A_I 0", "STW_M_A x"}},
      {"x = sizeof(nothing);", "must be object or type", {"LDW_A_I 0", "STW_M_A x"}},
      {"x = sizeof(b+1);", "missing token", {"LDW_A_I 3", "STW_M_A x"}},
      {"p = &5;", "illegal address", {"LDW_A_I 5", "STW_M_A p"}},
      {"p = &a;", "illegal address", {"ADDR_A_M a", "STW_M_A p"}},
      {"x = b[i];",
       "can't subscript",
       {"PUSH_A 0", "LDW_A_M i", "POP_B 0", "DBL_A 0", "ADD_AB 0", "MOV_B_A 0", "LDW_A_X 0",
        "STW_M_A x"}},
      {"x = a[1][2];",
       "can't subscript",
       {"ADDR_A_M a", "LDW_B_I 2", "ADD_AB 0", "LDW_B_I 4", "ADD_AB 0", "MOV_B_A 0", "LDW_A_X 0",
        "STW_M_A x"}},
      {"x = 5[1];", "can't subscript", {"LDW_A_I 5", "STW_M_A x"}},
      {"x = ; b;", "invalid expression", {"LDW_A_I 0", "STW_M_A x"}},
      {"x = +b;", "invalid expression", {"LDW_A_I 0", "STW_M_A x"}},
  };
  for (const DiagnosticCase& c : cases) {
    symbols::state.label_counter = 0;
    input::state.error_shown = false;
    // Clearing the text keeps a message of an earlier case from satisfying the search below.
    // diagnostics() has already flushed that case, so nothing of it arrives late.
    errors_.clear();
    EXPECT_EQ(compile(c.text), c.ops) << c.text;
    const std::string shown = diagnostics();
    // The newline in front requires the message to start its own line, after the source line and
    // the marker.
    EXPECT_NE(shown.find(std::string("\n**** ") + c.message + "\n"), std::string::npos)
        << c.text << " gave " << shown;
  }
}

TEST_F(ExprTest, LabelUsedAsAValueIsInvalid) {
  // The name is known, as a label, so it is not declared as an implicit function the way an
  // unknown name would be. It yields the constant 0 and a diagnostic instead.
  symbols::add_symbol("here", Identity::IdLabel, T::TyNone, 0, 7, Table::Local, Storage::StNone);
  global("x", Identity::IdVariable, T::TyInt);
  EXPECT_EQ(compile("x = here;"), (Ops{"LDW_A_I 0", "STW_M_A x"}));
  EXPECT_NE(diagnostics().find("**** invalid expression\n"), std::string::npos);
}

TEST_F(ExprTest, DiagnosticShowsTheLineAndTheMarker) {
  declare_program();
  (void)compile("x = &5;");
  // The whole error text is compared: the source line, the marker and the message. Five blanks put
  // the slash under the 5 and the backslash under the ";".
  EXPECT_EQ(diagnostics(), "x = &5;\n     /\\\n**** illegal address\n");
}

}  // namespace
}  // namespace mivo::expr
