// Declarations: the symbol entries that global, argument and local
// declarations make, and the code that depends on their offsets.
#include "decl/decl.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/driver.h"
#include "platform/platform.h"
#include "stmt/stmt.h"
#include "symbols/symbols.h"
#include "tests/compiler/unit/test_support.h"

namespace mivo::decl {
namespace {

using symbols::DataType;
using symbols::Identity;
using symbols::Storage;

using test::count_of;
using test::Outcome;

// The symbol tables outlive the call: tests look names up after it returns, so a lookup describes
// the latest compile. A test that compiles several sources has to check each one before compiling
// the next. Generated code is matched as exact instruction text, which is why the unoptimized form
// is used.
Outcome compile(const std::string& source) {
  return test::compile_unoptimized(source);
}

// The member order is the order of the brace initializers in the tables below, so a reordering
// here changes what those rows mean. Sizes and offsets are in bytes: an int or a pointer takes 2,
// a char 1.
struct Fields {
  Identity identity;
  DataType type;
  Storage storage;
  int size;
  int offset;
};

// Compares a whole entry at once, so a row also pins the fields a declaration should leave alone.
// The text in what names the failing row, as many rows share these lines.
void expect_fields(symbols::SymbolRef s, const Fields& f, const std::string& what) {
  // The fatal check keeps the field accessors from being called with kNoSymbol. It returns from
  // this helper only, so the calling test goes on with its next row.
  ASSERT_NE(s, symbols::kNoSymbol) << what;
  EXPECT_EQ(symbols::identity(s), f.identity) << what;
  EXPECT_EQ(symbols::data_type(s), f.type) << what;
  EXPECT_EQ(symbols::storage(s), f.storage) << what;
  EXPECT_EQ(symbols::size(s), f.size) << what;
  EXPECT_EQ(symbols::offset(s), f.offset) << what;
}

TEST(GlobalDeclarations, EntriesRecordIdentityTypeAndSize) {
  const Outcome r = compile(
      "int x; char *p; int a[3]; int e[]; int g();\n"
      "char s[3] = \"abcdef\"; int n[-3]; unsigned char uc; unsigned u; unsigned int ui;\n"
      "extern char buf[]; extern f(); extern ex; extern int *ep;\n");
  ASSERT_EQ(r.status, 0);
  struct Row {
    const char* name;
    Fields fields;
  };
  // Array sizes are elements times element size: a[3] gives 3 * 2 = 6, and n[-3] is recorded as
  // three elements, again 6. An empty dimension gives 0, as for e and buf. A function that is only
  // declared has size 2, like a pointer.
  const Row rows[] = {
      {"x", {Identity::IdVariable, DataType::TyInt, Storage::StGlobal, 2, 0}},
      {"p", {Identity::IdPointer, DataType::TyChar, Storage::StGlobal, 2, 0}},
      {"a", {Identity::IdArray, DataType::TyInt, Storage::StGlobal, 6, 0}},
      {"e", {Identity::IdArray, DataType::TyInt, Storage::StGlobal, 0, 0}},
      {"g", {Identity::IdFunction, DataType::TyInt, Storage::StGlobal, 2, 0}},
      // An initializer never changes the recorded size.
      {"s", {Identity::IdArray, DataType::TyChar, Storage::StGlobal, 3, 0}},
      {"n", {Identity::IdArray, DataType::TyInt, Storage::StGlobal, 6, 0}},
      {"uc", {Identity::IdVariable, DataType::TyUChar, Storage::StGlobal, 1, 0}},
      {"u", {Identity::IdVariable, DataType::TyUInt, Storage::StGlobal, 2, 0}},
      {"ui", {Identity::IdVariable, DataType::TyUInt, Storage::StGlobal, 2, 0}},
      {"buf", {Identity::IdArray, DataType::TyChar, Storage::StExtern, 0, 0}},
      {"f", {Identity::IdFunction, DataType::TyInt, Storage::StExtern, 2, 0}},
      {"ex", {Identity::IdVariable, DataType::TyInt, Storage::StExtern, 2, 0}},
      {"ep", {Identity::IdPointer, DataType::TyInt, Storage::StExtern, 2, 0}},
  };
  for (const Row& row : rows) expect_fields(symbols::find_global(row.name), row.fields, row.name);
}

// Both declarations would give size 2, so the identity and the type are what show which of them
// the entry came from.
TEST(GlobalDeclarations, SecondDeclarationKeepsTheFirstEntry) {
  const Outcome r = compile("int x;\nchar *x = \"a\";\n");
  EXPECT_EQ(count_of(r.err, "**** already defined\n"), 1);
  expect_fields(symbols::find_global("x"),
                {Identity::IdVariable, DataType::TyInt, Storage::StGlobal, 2, 0}, "x");
  // The data of the second declarator is written all the same.
  EXPECT_EQ(count_of(r.out, "PUBLIC _x\r\n"), 2);
}

TEST(GlobalDeclarations, DimensionThatDoesNotFitIsOneElement) {
  // 32768 is negative as a 16-bit value and its absolute value stays negative.
  const Outcome r = compile("char big[32768];\nint after;\n");
  EXPECT_EQ(count_of(r.err, "**** negative size illegal\n"), 1);
  // The expected text runs on into the next declaration, which shows that exactly one byte is
  // reserved and that compiling continues normally after the report.
  EXPECT_NE(r.out.find("_big DB 1 DUP(0)\r\nPUBLIC _after\r\n"), std::string::npos) << r.out;
  EXPECT_EQ(symbols::size(symbols::find_global("big")), 1);
}

// Parameters lie above the return address: with n of them the k-th is at
// BP + 2(n - k) + 4, whatever the order of their declarations.
TEST(ArgumentDeclarations, OffsetsFollowTheParameterList) {
  struct Case {
    const char* source;
    int offset_a, offset_b, offset_c;
  };
  // With n = 3 the first parameter is at 2 * (3 - 1) + 4 = 8, the second at 6 and the third at 4.
  // The first two rows differ only in declaration order and expect the same offsets; the last two
  // reorder the list itself, and the offsets move with it.
  const Case cases[] = {
      {"f(a, b, c) int a; char *b; unsigned c; { }", 8, 6, 4},
      {"f(a, b, c) unsigned c; char *b; int a; { }", 8, 6, 4},
      {"f(c, b, a) int a; char *b; unsigned c; { }", 4, 6, 8},
      {"f(b, a, c) unsigned c; int a; char *b; { }", 6, 8, 4},
  };
  for (const Case& c : cases) {
    // A failed status ends the test here, before the lookups below could read entries of a compile
    // that did not succeed.
    ASSERT_EQ(compile(c.source).status, 0);
    expect_fields(symbols::find_local("a"),
                  {Identity::IdVariable, DataType::TyInt, Storage::StAuto, 2, c.offset_a},
                  c.source);
    expect_fields(symbols::find_local("b"),
                  {Identity::IdPointer, DataType::TyChar, Storage::StAuto, 2, c.offset_b},
                  c.source);
    expect_fields(symbols::find_local("c"),
                  {Identity::IdVariable, DataType::TyUInt, Storage::StAuto, 2, c.offset_c},
                  c.source);
  }
}

// With four parameters the offsets are 10, 8, 6 and 4. The slots stay two bytes apart whatever the
// type, so the one-byte u still has a slot of its own size class, directly below fp.
TEST(ArgumentDeclarations, ArraysAndFunctionPointersBecomePointers) {
  const Outcome r =
      compile("f(s, t, fp, u) char s[]; char t[10]; int (*fp)(); unsigned char u; {}");
  ASSERT_EQ(r.err.find("****"), std::string::npos) << r.err;
  expect_fields(symbols::find_local("s"),
                {Identity::IdPointer, DataType::TyChar, Storage::StAuto, 2, 10}, "s");
  // The dimension survives in the size field: t is a pointer, yet its size is 10 * 1 = 10. Code
  // that needs the stack space of a parameter can't take it from this field.
  expect_fields(symbols::find_local("t"),
                {Identity::IdPointer, DataType::TyChar, Storage::StAuto, 10, 8}, "t");
  expect_fields(symbols::find_local("fp"),
                {Identity::IdPointer, DataType::TyInt, Storage::StAuto, 2, 6}, "fp");
  expect_fields(symbols::find_local("u"),
                {Identity::IdVariable, DataType::TyUChar, Storage::StAuto, 1, 4}, "u");
}

// Two declarators for a list of two satisfy the count although both name a. So a gets its final
// offset, 2 * (2 - 1) + 4 = 6, while b is never typed and remains a label entry of size 0.
TEST(ArgumentDeclarations, ParameterDeclaredTwiceKeepsItsFirstType) {
  const Outcome r = compile("f(a, b) int a; char *a; { }");
  EXPECT_EQ(count_of(r.err, "**** already defined\n"), 1);
  expect_fields(symbols::find_local("a"),
                {Identity::IdVariable, DataType::TyInt, Storage::StAuto, 2, 6}, "a");
  // The second declarator used up b's slot; b keeps its list position.
  expect_fields(symbols::find_local("b"),
                {Identity::IdLabel, DataType::TyNone, Storage::StAuto, 0, 2}, "b");
}

// An entry starts with its distance from the start of the list, 0 for the first name and 2 for the
// second, and only a typed parameter is converted to a BP offset. Here a still shows its 0, while
// b goes from 2 to 2 * (2 - 2) + 4 = 4.
TEST(ArgumentDeclarations, UntypedParameterKeepsItsListOffset) {
  const Outcome r = compile("f(a, b) int b; { }");
  EXPECT_EQ(count_of(r.err, "**** wrong number of arguments\n"), 1);
  expect_fields(symbols::find_local("a"),
                {Identity::IdLabel, DataType::TyNone, Storage::StAuto, 0, 0}, "a");
  expect_fields(symbols::find_local("b"),
                {Identity::IdVariable, DataType::TyInt, Storage::StAuto, 2, 4}, "b");
}

// The size field tells the two states apart: defining a function sets it to 0, as for g and k,
// while h is declared and called but not defined and stays at 2. Only h may therefore be left as
// an external name in the output.
TEST(FunctionDefinitions, DefinitionTakesOverImplicitAndDeclaredEntries) {
  const Outcome r = compile("int g(); int h();\nmain() { g(); h(); k(); }\ng() { }\nk() { }\n");
  // g was declared with a type keyword: its definition completes it.
  EXPECT_EQ(count_of(r.err, "**** already defined\n"), 0) << r.err;
  expect_fields(symbols::find_global("g"),
                {Identity::IdFunction, DataType::TyInt, Storage::StGlobal, 0, 0}, "g");
  expect_fields(symbols::find_global("h"),
                {Identity::IdFunction, DataType::TyInt, Storage::StGlobal, 2, 0}, "h");
  // k was called before its definition: no report.
  expect_fields(symbols::find_global("k"),
                {Identity::IdFunction, DataType::TyInt, Storage::StGlobal, 0, 0}, "k");
  EXPECT_EQ(count_of(r.out, "EXTRN _g:NEAR"), 0) << r.out;
  EXPECT_EQ(count_of(r.out, "EXTRN _k:NEAR"), 0) << r.out;
  EXPECT_EQ(count_of(r.out, "EXTRN _h:NEAR\r\n"), 1) << r.out;
}

// A definition after an extern declaration of the same type is that name's
// definition: written as a first one would be, no report; a second
// definition or another type is already defined.
TEST(GlobalDeclarations, DefinitionCompletesAnExternOfTheSameType) {
  struct Case {
    const char* source;
    int reports;
    const char* name;
    Fields fields;
    const char* must_appear;
  };
  // A matching definition turns StExtern into StGlobal and takes over the new size, so buf goes
  // from 0 to 80 bytes. After a conflict the variable entry stays StExtern with its first type,
  // though a PUBLIC line is still written. Order matters too: an extern that follows the
  // definition is reported. In the char f() row the body still sets the size to 0, but the type
  // remains char.
  const Case cases[] = {
      {"extern int n;\nint n;\n", 0, "n",
       {Identity::IdVariable, DataType::TyInt, Storage::StGlobal, 2, 0}, "PUBLIC _n\r\n_n DW 1 DUP(0)"},
      {"extern int n;\nint n = 5;\n", 0, "n",
       {Identity::IdVariable, DataType::TyInt, Storage::StGlobal, 2, 0}, "_n DW 5\r\n"},
      {"extern char buf[];\nchar buf[80];\n", 0, "buf",
       {Identity::IdArray, DataType::TyChar, Storage::StGlobal, 80, 0}, "_buf DB 80 DUP(0)"},
      {"extern int *p;\nint *p;\n", 0, "p",
       {Identity::IdPointer, DataType::TyInt, Storage::StGlobal, 2, 0}, "PUBLIC _p\r\n"},
      {"extern f();\nf() { }\n", 0, "f",
       {Identity::IdFunction, DataType::TyInt, Storage::StGlobal, 0, 0}, "PUBLIC _f\r\n_f:"},
      // Still already defined: a second definition, another type.
      {"extern int n;\nint n;\nint n;\n", 1, "n",
       {Identity::IdVariable, DataType::TyInt, Storage::StGlobal, 2, 0}, "PUBLIC _n"},
      {"extern int n;\nchar n;\n", 1, "n",
       {Identity::IdVariable, DataType::TyInt, Storage::StExtern, 2, 0}, "PUBLIC _n"},
      {"extern int n;\nint *n;\n", 1, "n",
       {Identity::IdVariable, DataType::TyInt, Storage::StExtern, 2, 0}, "PUBLIC _n"},
      {"extern int n;\nint n[4];\n", 1, "n",
       {Identity::IdVariable, DataType::TyInt, Storage::StExtern, 2, 0}, "PUBLIC _n"},
      {"extern int n;\nn() { }\n", 1, "n",
       {Identity::IdVariable, DataType::TyInt, Storage::StExtern, 2, 0}, "PUBLIC _n"},
      {"extern f();\nint f();\n", 1, "f",
       {Identity::IdFunction, DataType::TyInt, Storage::StExtern, 2, 0}, "EXTRN _f:NEAR"},
      {"char f();\nf() { }\n", 1, "f",
       {Identity::IdFunction, DataType::TyChar, Storage::StGlobal, 0, 0}, "PUBLIC _f"},
      {"int n;\nextern int n;\n", 1, "n",
       {Identity::IdVariable, DataType::TyInt, Storage::StGlobal, 2, 0}, "PUBLIC _n"},
  };
  for (const Case& c : cases) {
    // The entry and the output have to be checked within this iteration, since the next source
    // replaces the symbols.
    const Outcome r = compile(c.source);
    EXPECT_EQ(count_of(r.err, "**** already defined\n"), c.reports) << c.source << r.err;
    expect_fields(symbols::find_global(c.name), c.fields, c.source);
    EXPECT_NE(r.out.find(c.must_appear), std::string::npos) << c.source << r.out;
    // The EXTRN line is the extern declaration's own: the name defined here
    // is not declared external again at the end.
    if (c.reports == 0) {
      EXPECT_EQ(count_of(r.out, "EXTRN _" + std::string(c.name) + ":"), 1) << c.source << r.out;
    }
  }
}

// Label numbers run on from one function to the next, so an extra label taken anywhere in f would
// shift the numbers expected for g. The label reserved for f's pool is used up even though f has
// no string.
TEST(FunctionDefinitions, EveryFunctionTakesAPoolLabelFirst) {
  const Outcome r = compile("f() { while (1) ; }\ng() { puts(\"ab\"); }\n");
  // f: pool 1, loop 2 and 3; g: pool 4, written after g's code.
  EXPECT_NE(r.out.find("_2:\r\nJMP _2\r\n_3:\r\n"), std::string::npos) << r.out;
  // The operand is the pool label plus the string's position in the pool; the first string of a
  // function is at 0. The bytes 97, 98, 0 checked next are the two letters and the terminator.
  EXPECT_NE(r.out.find("MOV AX,OFFSET _4+0\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("DATA SEGMENT PUBLIC\r\n_4 DB 97,98,0\r\n"), std::string::npos) << r.out;
}

// Locals lie below the block's entry level in declaration order; sizes are
// not rounded.
TEST(LocalDeclarations, OffsetsAndAllocation) {
  // The offsets add up downwards: a ends at -2, b at -2 - 1 = -3 and c at -3 - 6 = -9, so the
  // outer block reserves 9 bytes in one step. The inner d continues from there at -9 - 2 = -11.
  const Outcome r = compile(
      "f() { int a; char b; int c[3];\n"
      "  a = b; c[0] = 1;\n"
      "  { int d; d = 2; }\n"
      "}\n");
  ASSERT_EQ(r.err.find("****"), std::string::npos) << r.err;
  const std::string expected =
      "ADD SP,-9\r\n"
      "LEA AX,-2[BP]\r\nPUSH AX\r\n"
      "LEA AX,-3[BP]\r\n";
  EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
  // An array grows upwards from its lowest address, so c[0] is at the full -9 and not next to b.
  EXPECT_NE(r.out.find("LEA AX,-9[BP]\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ADD SP,-2\r\nLEA AX,-11[BP]\r\n"), std::string::npos) << r.out;
  // The inner block gives back its own 2 bytes when it closes. The outer 9 need no matching ADD,
  // because MOV SP,BP drops them on return.
  EXPECT_NE(r.out.find("ADD SP,2\r\nMOV SP,BP\r\nPOP BP\r\nRET\r\n"), std::string::npos) << r.out;
}

TEST(LocalDeclarations, DeclaratorForms) {
  // Each declaration's entry is checked through the offset of the next one.
  struct Case {
    const char* declaration;
    const char* message;  // nullptr: none
    const char* first_offset;
  };
  // The offset expected is that of z, two bytes below whatever the first declaration took: q[5]
  // gives -5 - 2 = -7 and the one-byte k gives -1 - 2 = -3. The two rejected forms, buf[] and g(),
  // still take two bytes, so z is at -4.
  const Case cases[] = {
      {"char *p; int z;", nullptr, "LEA AX,-4[BP]"},
      {"char q[5]; int z;", nullptr, "LEA AX,-7[BP]"},
      {"int (*fp)(); int z;", nullptr, "LEA AX,-4[BP]"},
      {"char buf[]; int z;", "**** need array size\n", "LEA AX,-4[BP]"},
      {"int g(); int z;", "**** try (*...)()\n", "LEA AX,-4[BP]"},
      {"unsigned char k; int z;", nullptr, "LEA AX,-3[BP]"},
  };
  for (const Case& c : cases) {
    // The assignment to z is the only statement, so the address it loads belongs to z and not to
    // the declaration under test.
    const Outcome r = compile(std::string("f() { ") + c.declaration + " z = 1; }");
    if (c.message == nullptr) {
      EXPECT_EQ(r.err.find("****"), std::string::npos) << c.declaration << r.err;
    } else {
      EXPECT_EQ(count_of(r.err, c.message), 1) << c.declaration << r.err;
    }
    EXPECT_NE(r.out.find(c.first_offset), std::string::npos) << c.declaration << r.out;
  }
}

// The second row places a while between the switch and the block: the refusal holds at any such
// depth, not just directly under a case. The last row breaks a different rule, a declaration after
// a statement of the same block.
TEST(LocalDeclarations, RefusalsStillEnterTheDeclaration) {
  struct Case {
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {"f(x) int x; { switch (x) { case 1: { int y; y = 2; } } }", "not allowed in switch"},
      {"f(x) int x; { switch (x) { case 1: while (x) { int y; y = 2; } } }",
       "not allowed in switch"},
      {"f() { goto l; l: { int y; y = 2; } }", "not allowed with goto"},
      {"f() { int a; a = 1; int y; y = 2; }", "must declare first in block"},
  };
  for (const Case& c : cases) {
    const Outcome r = compile(c.source);
    EXPECT_EQ(count_of(r.err, std::string("**** ") + c.message + "\n"), 1) << c.source << r.err;
    // The store of 2 comes from y = 2, so finding it proves that y was entered and could be used
    // after the report.
    EXPECT_NE(r.out.find("MOV AX,2\r\nMOV [BX],AX\r\n"), std::string::npos) << c.source << r.out;
  }
}

}  // namespace
}  // namespace mivo::decl
