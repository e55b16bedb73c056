// Every fixed table of the compiler filled through whole compilations: the
// last entry that fits is taken without a word, the next one is reported,
// and the run ends with the status the table calls for. Also the parser's
// recursion, which ends the run with status 1 before the real stack runs out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/compiler/unit/test_support.h"

namespace mivo::driver {
namespace {

using test::count_of;
using test::Outcome;

// The source compiled from standard input with no option words.
Outcome compile(const std::string& source) {
  return test::run_mivo({}, source);
}

std::string repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Distinct names of 8 characters: g0000000, g0000001, ...
std::string name(char first, int i) {
  std::string digits = std::to_string(i);
  return first + std::string(7 - digits.size(), '0') + digits;
}

std::string globals(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "int " + name('g', i) + ";\n";
  return text;
}

std::string locals(int count) {
  std::string text = "f() {\n";
  for (int i = 0; i < count; ++i) text += "int " + name('l', i) + ";\n";
  return text + "}\n";
}

std::string cases(int count) {
  std::string text = "int x;\nf() { switch (x) {\n";
  for (int i = 0; i < count; ++i) text += "case " + std::to_string(i) + ":\n";
  return text + "; } }\n";
}

std::string loops(int count) {
  return "int x;\nf() {\n" + repeat("while (x)\n", count) + "x = 1; }\nint after;\n";
}

// Strings in one function's pool taking the given number of bytes, the zero
// bytes included, then a global that is defined only if the run goes on.
std::string literals(int bytes) {
  std::string text = "char *p;\nf() {\n";
  for (; bytes > 101; bytes -= 101) text += "p = \"" + std::string(100, 'a') + "\";\n";
  text += "p = \"" + std::string(static_cast<std::size_t>(bytes - 1), 'b') + "\";\n";
  return text + "}\nint after;\n";
}

std::string macros(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "#define " + name('m', i) + " 1\n";
  return text + "int after;\n";
}

// Macro texts of 100 bytes each (the zero byte included) and one of the
// given size.
std::string macro_texts(int full, int last) {
  std::string text;
  for (int i = 0; i < full; ++i)
    text += "#define " + name('t', i) + " " + std::string(99, 'x') + "\n";
  text += "#define last " + std::string(static_cast<std::size_t>(last - 1), 'y') + "\n";
  return text + "int after;\n";
}

// One expression statement whose code is held in the staging buffer as a
// whole: each "+ *p" adds a push, a load through the pointer and an add.
std::string long_expression(int terms) {
  return "int *p;\nint x;\nf() { x = *p" + repeat("\n+ *p", terms) + "; }\nint after;\n";
}

struct LimitCase {
  const char* what;
  std::string fits;  // fills the table to its last entry (staging: the last whole term)
  std::string over;  // one entry more
  const char* message;
  int status_over;  // 0: reported, the run goes on; 7: fatal
  // A line written once for each entry of a table whose entries reach the
  // output (the case labels): the refused entry writes none.
  const char* entry_line = nullptr;
  int entries = 0;
};

TEST(Limits, EachTableTakesItsLastEntryAndRefusesTheNext) {
  const std::vector<LimitCase> table = {
      {"global symbols", globals(199), globals(200), "global symbol table overflow", 0},
      {"local symbols", locals(18), locals(19), "local symbol table overflow", 7},
      {"cases", cases(90), cases(91), "too many cases", 0, " DW _", 90},
      {"nested loops", loops(9), loops(10), "control statement nesting limit", 7},
      {"literal pool", literals(3499), literals(3500), "literal queue overflow", 7},
      {"macro names", macros(300), macros(301), "macro name table full", 0},
      {"macro texts", macro_texts(20, 98), macro_texts(20, 99), "macro string queue full", 7},
      {"staging buffer", long_expression(32), long_expression(33), "staging buffer overflow", 0},
  };
  for (const LimitCase& c : table) {
    const Outcome fits = compile(c.fits);
    EXPECT_EQ(fits.status, 0) << c.what;
    EXPECT_EQ(fits.err.find("****"), std::string::npos) << c.what << ": " << fits.err;

    const Outcome over = compile(c.over);
    EXPECT_EQ(over.status, c.status_over) << c.what;
    EXPECT_EQ(count_of(over.err, std::string("**** ") + c.message + "\n"), 1)
        << c.what << ": " << over.err;
    if (c.entry_line != nullptr) {
      EXPECT_EQ(count_of(fits.out, c.entry_line), c.entries) << c.what;
      EXPECT_EQ(count_of(over.out, c.entry_line), c.entries) << c.what << ": the refused entry";
    }
    if (c.status_over == 0) {
      EXPECT_TRUE(over.out.ends_with("END\r\n")) << c.what << ": the run went on";
    } else {
      EXPECT_TRUE(over.err.ends_with("Exit Code: 7\n")) << c.what;
      EXPECT_EQ(over.out.find("_after"), std::string::npos) << c.what << ": the run stopped";
    }
  }
}

// Deep nesting of every recursive construct ends the run with status 1 and
// the output written so far; none may exhaust the real stack.
TEST(Limits, DeepRecursionEndsWithStatus1) {
  const int depth = 60000;
  const std::vector<std::pair<const char*, std::string>> table = {
      {"parentheses", "int x;\nf() { x = " + repeat("(\n", depth) + "x; }\n"},
      {"unary minus", "int x;\nf() { x = " + repeat("-\n", depth) + "x; }\n"},
      {"not", "int x;\nf() { x = " + repeat("!\n", depth) + "x; }\n"},
      {"indirection", "int x;\nf() { x = " + repeat("*\n", depth) + "x; }\n"},
      {"assignments", "int x;\nf() { " + repeat("x =\n", depth) + "1; }\n"},
      {"conditionals", "int x;\nf() { x = " + repeat("x ? x :\n", depth) + "x; }\n"},
      {"blocks", "f() " + repeat("{\n", depth) + "\n"},
      {"if statements", "int x;\nf() { " + repeat("if (x)\n", depth) + "; }\n"},
      {"else chains", "int x;\nf() { " + repeat("if (x) ; else\n", depth) + "; }\n"},
      {"call arguments", "int x;\nf() { x = " + repeat("g(\n", depth) + "x; }\n"},
      {"subscripts", "int x[2];\nf() { x[0] = " + repeat("x[\n", depth) + "0; }\n"},
      {"global initializer", "int y = " + repeat("(\n", depth) + "1;\n"},
  };
  for (const auto& [what, source] : table) {
    const Outcome r = compile(source);
    EXPECT_EQ(r.status, 1) << what;
    EXPECT_TRUE(r.err.ends_with("Exit Code: 1\n")) << what;
    EXPECT_TRUE(r.out.starts_with("CODE SEGMENT") || r.out.empty()) << what;
  }
}

}  // namespace
}  // namespace mivo::driver
