// Statements: label entries, the goto record, the switch state that nested
// and failed runs must give back, and the layouts that depend on them.
#include "stmt/stmt.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/driver.h"
#include "platform/platform.h"
#include "stmt/stmt_internal.h"
#include "symbols/symbols.h"
#include "tests/compiler/unit/test_support.h"

namespace mivo::stmt {
namespace {

using symbols::DataType;
using symbols::Identity;
using symbols::Storage;

using test::count_of;
using test::Outcome;

Outcome compile(const std::string& source) {
  return test::compile_unoptimized(source);
}

// The output name of internal label n, "_n".
std::string label_name(int n) {
  std::string name = std::to_string(n);
  name.insert(name.begin(), '_');
  return name;
}

TEST(Labels, EntriesHaveFunctionScopeAndADefinedFlag) {
  const Outcome r = compile("f() {\n  { int a; a = 1; { inner: a = 2; } }\n  goto later;\n}\n");
  ASSERT_EQ(r.status, 0);
  // Placed inside nested blocks, still there after them.
  const symbols::SymbolRef inner = symbols::find_local("inner");
  ASSERT_NE(inner, symbols::kNoSymbol);
  EXPECT_EQ(symbols::identity(inner), Identity::IdLabel);
  EXPECT_EQ(static_cast<int>(symbols::data_type(inner)), 1);
  EXPECT_EQ(symbols::storage(inner), Storage::StNone);
  EXPECT_EQ(symbols::size(inner), 0);
  EXPECT_NE(r.out.find(label_name(symbols::offset(inner)) + ":\r\n"), std::string::npos);
  // Only named by a goto: not defined, and the jump uses its number.
  const symbols::SymbolRef later = symbols::find_local("later");
  ASSERT_NE(later, symbols::kNoSymbol);
  EXPECT_EQ(static_cast<int>(symbols::data_type(later)), 0);
  EXPECT_NE(r.out.find("JMP " + label_name(symbols::offset(later)) + "\r\n"), std::string::npos);
  // The block locals are gone.
  EXPECT_EQ(symbols::find_local("a"), symbols::kNoSymbol);
}

TEST(Labels, ForwardAndBackwardGotoShareTheLabel) {
  const Outcome r = compile("int x;\nf() { goto l; x = 1; l: x = 2; goto l; }\n");
  const std::string label = label_name(symbols::offset(symbols::find_local("l")));
  EXPECT_EQ(count_of(r.out, "JMP " + label + "\r\n"), 2) << r.out;
  EXPECT_EQ(count_of(r.out, label + ":\r\n"), 1) << r.out;
  // The body ends with a goto: no exit sequence after it.
  EXPECT_EQ(count_of(r.out, "RET\r\n"), 0) << r.out;
}

TEST(Labels, NameFollowedByBlankAndColonIsNoLabel) {
  const Outcome r = compile("int x, y;\nf() { x ? y : x; y :x; }\n");
  EXPECT_EQ(symbols::find_local("x"), symbols::kNoSymbol);
  EXPECT_EQ(symbols::find_local("y"), symbols::kNoSymbol);
}

TEST(Labels, UntypedParameterIsNotALabel) {
  // The empty statement lets the label's report through after the
  // parameter's own.
  const Outcome r = compile("f(a, b) int b; { ; a: ; }");
  EXPECT_EQ(count_of(r.err, "**** wrong number of arguments\n"), 1) << r.err;
  EXPECT_EQ(count_of(r.err, "**** not a label\n"), 1) << r.err;
  // The parameter entry is left as it was.
  EXPECT_EQ(static_cast<int>(symbols::data_type(symbols::find_local("a"))), 0);
}

// A goto writes no stack adjustment, so it is refused once a nested block
// has had locals, even when later nested blocks had none.
TEST(Goto, RecordOfNestedLocalsNeverShrinks) {
  struct Case {
    const char* body;
    int record;
    bool refused;
  };
  const Case cases[] = {
      {"{ int a; a = 1; } goto l; l: ;", 2, true},
      {"{ int a; a = 1; } { x = 2; } goto l; l: ;", 2, true},
      {"{ char c; c = 1; } { int a, b; a = 1; } { } goto l; l: ;", 4, true},
      {"int a; a = 1; goto l; l: ;", 0, false},
      {"{ x = 2; } goto l; l: ;", 0, false},
  };
  for (const Case& c : cases) {
    const Outcome r = compile(std::string("int x;\nf() { ") + c.body + " }\n");
    EXPECT_EQ(state.function.nested_local_bytes, c.record) << c.body;
    EXPECT_EQ(state.function.goto_used, !c.refused) << c.body;
    EXPECT_EQ(count_of(r.err, "**** not allowed with block-locals\n"), c.refused ? 1 : 0)
        << c.body << r.err;
  }
}

TEST(Goto, RecordStartsAgainInEveryFunction) {
  const Outcome r = compile("f() { { int a; a = 1; } }\ng() { goto l; l: ; }\n");
  EXPECT_EQ(r.err.find("****"), std::string::npos) << r.err;
  EXPECT_TRUE(state.function.goto_used);
}

TEST(Switch, StateIsGivenBackAfterNestedSwitches) {
  const Outcome r = compile(
      "int x;\nf() { while (x) { switch (x) { case 1: switch (x) { case 2: continue; "
      "default: break; } case 3: ; } } }\n");
  ASSERT_EQ(r.err.find("****"), std::string::npos) << r.err;
  EXPECT_FALSE(state.switch_active);
  EXPECT_EQ(state.case_next, 0);
  EXPECT_EQ(state.default_label, 0);
  EXPECT_EQ(symbols::state.control_top, 0);
  EXPECT_EQ(state.function.block_depth, 0);
  EXPECT_EQ(state.function.decl_bytes, -1);
}

TEST(Switch, CaseValueThatIsNotConstantIsZero) {
  const Outcome r = compile("int x;\nf() { switch (x) { case 1: ; case x: ; } }\n");
  EXPECT_EQ(count_of(r.err, "**** must be constant expression\n"), 1);
  // Labels: pool 1, switch frame 2 and 3, dispatch 4, cases 5 and 6.
  EXPECT_NE(r.out.find("CALL __switch\r\n DW _5\r\n DW 1\r\n DW _6\r\n DW 0\r\n DW 0\r\n_3:\r\n"),
            std::string::npos)
      << r.out;
}

// A run that ends fatally inside a switch body must not leave its state to
// the next run.
TEST(Switch, FatalEndLeavesNothingForTheNextRun) {
  std::string cases;
  for (int i = 0; i < 89; ++i) cases += "case " + std::to_string(i) + ": ";
  std::string loops;
  for (int i = 0; i < 9; ++i) loops += "while (x) ";
  const Outcome fatal =
      compile("int x;\nf() { switch (x) { " + cases + "{ int a; a = 1; " + loops + "; } } }\n");
  ASSERT_EQ(fatal.status, 7);
  EXPECT_NE(fatal.err.find("**** control statement nesting limit\n"), std::string::npos);
  std::string ninety;
  for (int i = 0; i < 90; ++i) ninety += "case " + std::to_string(i) + ": ";
  const Outcome next = compile("int x;\nf() { int a; a = 1; switch (x) { " + ninety + "; } }\n");
  EXPECT_EQ(next.status, 0);
  EXPECT_EQ(next.err.find("****"), std::string::npos) << next.err;
  EXPECT_EQ(count_of(next.out, " DW _"), 90);
}

TEST(Statements, EmptyThenBranchDoesNotInheritAReturn) {
  const Outcome r =
      compile("g(n) int n; { if (n > 5) return 1; else if (n > 2) {} else return 3; return 2; }");
  // Labels: pool 1, outer F 2, outer E 3 after the then branch, inner F 4, E 5.
  EXPECT_NE(r.out.find("JMP NEAR PTR _4\r\nJMP _5\r\n_4:\r\n"), std::string::npos) << r.out;
}

TEST(Statements, ElseBlockReleasesItsLocalsAfterAReturningThenBranch) {
  // The else block holds only a declaration and an empty statement, which
  // leave last_statement alone: its release must not depend on the then
  // branch's return.
  const Outcome r = compile("f(c) int c; { if (c) return 1; else { int a; ; } return 2; }");
  EXPECT_NE(r.out.find("_2:\r\nADD SP,-2\r\nADD SP,2\r\n_3:\r\n"), std::string::npos) << r.out;
  EXPECT_EQ(count_of(r.out, "ADD SP,2\r\n"), 1) << r.out;
}

TEST(Statements, BreakAndContinueReleaseToTheLoopLevel) {
  const Outcome r = compile(
      "int x;\nf() { int o; o = 1; while (x) { int a, b; if (a) break; if (b) continue; a = 1; } "
      "o = 2; }\n");
  // The loop begins at level -2; its block allocates 4 more bytes.
  EXPECT_EQ(count_of(r.out, "ADD SP,4\r\nJMP _"), 3) << r.out;
  EXPECT_EQ(count_of(r.out, "ADD SP,-4\r\n"), 1) << r.out;
  EXPECT_NE(r.out.find("LEA AX,-4[BP]\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("LEA AX,-6[BP]\r\n"), std::string::npos) << r.out;
}

TEST(Statements, ReturnKeepsTheLevelForCodeAfterIt) {
  const Outcome r = compile("f() { int a; a = 1; { int b; b = 2; return b; } a = 3; }");
  // No ADD SP,2 after the inner return; MOV SP,BP at both exits.
  EXPECT_EQ(count_of(r.out, "ADD SP,2\r\n"), 0) << r.out;
  EXPECT_EQ(count_of(r.out, "MOV SP,BP\r\nPOP BP\r\nRET\r\n"), 2) << r.out;
  EXPECT_EQ(state.function.block_depth, 0);
}

}  // namespace
}  // namespace mivo::stmt
