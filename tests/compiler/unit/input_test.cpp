// Line input, include files, #asm blocks, the preprocessor, the scanner and
// the diagnostics, driven in-process on text fed through standard input.
#include "input/input.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "codegen/codegen.h"
#include "driver/driver.h"
#include "output/output.h"
#include "platform/platform.h"
#include "symbols/symbols.h"
#include "tests/compiler/unit/test_support.h"

namespace mivo::input {
namespace {

// Collects what the compiler writes to standard error (descriptor 2) while
// it lives.
class StderrCapture {
 public:
  // Both buffers are flushed before descriptor 2 is redirected, so text written earlier goes to
  // the real standard error and not into the capture. saved_ keeps a duplicate of the old
  // descriptor, which finish() puts back.
  StderrCapture() {
    platform::flush(platform::kStderr);
    std::fflush(stderr);
    file_ = std::tmpfile();
    saved_ = dup(2);
    dup2(fileno(file_), 2);
  }
  ~StderrCapture() { finish(); }
  // Can be called more than once: a null file_ marks the capture as ended, and later calls, the
  // destructor's among them, return the text already gathered. The compiler's buffer is flushed
  // while descriptor 2 still points at the temporary file, or its last text would reach the real
  // standard error.
  std::string finish() {
    if (file_ == nullptr) return text_;
    platform::flush(platform::kStderr);
    dup2(saved_, 2);
    close(saved_);
    // Descriptor 2 was a duplicate of the file's own descriptor, so the two share one offset,
    // which now stands at the end of what was written. Without the rewind the loop would read
    // nothing.
    std::rewind(file_);
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text_.append(buffer, n);
    std::fclose(file_);
    file_ = nullptr;
    return text_;
  }

 private:
  FILE* file_ = nullptr;
  int saved_ = -1;
  std::string text_;
};

// Drops each CR, whether or not an LF follows it, so a stray CR in the output does not show up in
// a comparison.
std::string without_cr(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

class InputTest : public ::testing::Test {
 protected:
  // The modules keep their state in globals, so each is reset before every test. The hook is
  // installed after reset(), in the same order as in restart(). The empty feed at the end keeps a
  // test that supplies no text from reading the real standard input.
  void SetUp() override {
    platform::reset();
    output::reset();
    driver::reset();
    symbols::reset();
    codegen::reset();
    reset();
    set_next_input_hook(driver::open_next_input);
    platform::set_stdout_sink(&out_);
    feed("");
  }
  void TearDown() override {
    // The sink and the source point into members of this fixture, so both are detached before the
    // fixture is destroyed.
    platform::set_stdout_sink(nullptr);
    platform::set_stdin_source(nullptr, 0);
    platform::reset();
    reset();
  }

  // The program text, read as standard input (no file named).
  void feed(const std::string& text) {
    // The source is handed over as a pointer and a length, so the text is first copied to a
    // member: callers may pass a temporary, and the bytes must last until the test has read them.
    input_text_ = text;
    platform::set_stdin_source(input_text_.data(), input_text_.size());
  }

  // Puts a text on clean_line as if it had been preprocessed.
  void set_line(const char* text) {
    // The text must fit clean_line together with its terminating zero. restart_line() then sets
    // the cursor to 0 and reloads cur_char and peek_char, which would otherwise still describe the
    // previous text.
    std::strcpy(state.line.clean_line.data(), text);
    state.line.current_line = state.line.clean_line.data();
    restart_line();
  }

  // Runs the input the way the top-level loop does for directives: every
  // clean line that is no directive is collected whole.
  std::vector<std::string> collect() {
    // Each match consumes the directive's word, and the function called next carries on from the
    // cursor. A line that matches none of the three is kept from the cursor on. The #if family
    // does not appear here because preprocess_line() deals with it while fetching lines.
    std::vector<std::string> lines;
    preprocess_line();
    while (!state.end_of_input) {
      if (match_text("#asm")) {
        copy_asm_block();
      } else if (match_text("#include")) {
        open_include();
      } else if (match_text("#define")) {
        define_macro();
      } else if (!state.end_of_input) {
        // The match attempts skip leading blanks, which can fetch further lines, so the end of
        // input is tested again before a line is kept.
        lines.emplace_back(text_at_cursor());
        discard_line();
      }
      // Fetches the next clean line once the current one is used up. If a directive left text
      // behind, the cursor stays on that line and the rest is collected as a line of its own.
      skip_blanks();
    }
    return lines;
  }

  std::vector<std::string> collect(const std::string& text) {
    feed(text);
    return collect();
  }

  // Everything written to standard output so far, CR LF pairs as newlines.
  std::string output() {
    // Flushing moves the text still buffered into out_. Nothing is cleared, so a second call
    // returns the earlier text as well.
    platform::flush(platform::kStdout);
    return without_cr(out_);
  }

  // Back to start-up state for a second run in the same test.
  void restart() {
    // Supplies no input of its own, so the caller has to feed text afterwards, as collect(text)
    // does. Needed before a second run because the first leaves end_of_input set and its macros
    // defined.
    platform::reset();
    output::reset();
    driver::reset();
    reset();
    set_next_input_hook(driver::open_next_input);
  }

  std::string input_text_;
  std::string out_;
};

using Lines = std::vector<std::string>;

using TempDir = test::ScratchDir;

// ---- Preprocessor ----

struct CleanCase {
  // The name also becomes part of the test's name; expected holds the lines that collect() must
  // return for the text.
  const char* name;
  const char* text;
  Lines expected;
};

// GoogleTest finds this overload by the argument's type and uses it in failure messages; without
// it the struct would be printed as raw bytes.
void PrintTo(const CleanCase& c, std::ostream* os) {
  *os << c.name;
}

class CleanLineTest : public InputTest, public ::testing::WithParamInterface<CleanCase> {};

TEST_P(CleanLineTest, BuildsCleanLines) {
  EXPECT_EQ(collect(GetParam().text), GetParam().expected);
  EXPECT_FALSE(state.error_shown);
}

// A name is looked up by its first 8 characters. A hit replaces the whole word, so ABCDEFGHIJ
// becomes 1 when ABCDEFGH is 1; a miss copies those 8 and looks up what follows, so with IJ
// defined as 2 it gives ABCDEFGH2. #define lines are themselves preprocessed: after "#define A B",
// the line "#define A C" reads "#define B C" and defines B. Inside quotes, an odd number of
// backslashes before a quote keeps the string open and an even number lets it close.
const CleanCase kCleanCases[] = {
    {"blanks_squeezed", "\t\tint  x;\n", {"int x;"}},
    {"trailing_blanks_leave_one", "x;   \n", {"x; "}},
    {"blank_lines_dropped", "\n   \n\t\nx\n\n", {"x"}},
    {"comment_joins_words", "a/* c */b\n", {"ab"}},
    {"comment_between_blanks", "a /* c */ b\n", {"a  b"}},
    {"three_line_comment", "int /* one\ntwo\nthree */ x;\nnext\n", {"int  x;", "next"}},
    {"comment_only_line_gives_nothing", "/* a */\nx\n", {"x"}},
    {"comments_do_not_nest", "a /* /* */ b */\n", {"a  b */"}},
    {"string_kept_unchanged", "s=\"a  /* b */\";\n", {"s=\"a  /* b */\";"}},
    {"string_zero_backslashes", "\"ab\"  x\n", {"\"ab\" x"}},
    {"string_one_backslash", "\"a\\\"  b\"  x\n", {"\"a\\\"  b\" x"}},
    {"string_two_backslashes", "\"a\\\\\"  x\n", {"\"a\\\\\" x"}},
    {"string_three_backslashes", "\"a\\\\\\\"  b\"  x\n", {"\"a\\\\\\\"  b\" x"}},
    {"char_quote_escaped", "c='\\''  ;\n", {"c='\\'' ;"}},
    {"char_backslash", "c='\\\\'  ;\n", {"c='\\\\' ;"}},
    {"char_three_backslashes", "'\\\\\\''  x\n", {"'\\\\\\'' x"}},
    {"bytes_above_127_are_blanks", "a\x80\xff  b\n", {"a b"}},
    {"last_line_without_newline", "a\nb", {"a", "b"}},
    {"macro_replaced", "#define TEN 10\nx=TEN;\n", {"x=10;"}},
    {"macro_not_replaced_in_string", "#define A 1\n\"A\" A 'A'\n", {"\"A\" 1 'A'"}},
    {"macro_name_inside_longer_word", "#define A 1\nAB A_ BA A\n", {"AB A_ BA 1"}},
    {"macro_text_is_rest_of_clean_line", "#define T 1  /* c */ \nT+T\n", {"1  +1  "}},
    {"macro_without_text", "#define E\nE;\n", {";"}},
    {"ten_char_word_replaced_whole", "#define ABCDEFGH 1\nABCDEFGHIJ+ABCDEFGH\n", {"1+1"}},
    {"ten_char_word_tail_looked_up", "#define IJ 2\nABCDEFGHIJ\n", {"ABCDEFGH2"}},
    {"word_of_digits_and_letters_is_one_word", "#define A 1\n9A 1A A\n", {"9A 1A 1"}},
    {"ninth_character_of_a_number_looked_up", "#define IJ 2\n12345678IJ\n", {"123456782"}},
    {"every_eighth_character_begins_a_word", "#define Q 3\nABCDEFGHIJKLMNOPQ Q\n",
     {"ABCDEFGHIJKLMNOP3 3"}},
    {"control_bytes_are_blanks_delete_is_not", "a\r\x01\tb\x7f;\n", {"a b\x7f;"}},
    {"slash_alone_is_kept", "a / b/c\n", {"a / b/c"}},
    {"blanks_squeezed_after_a_long_macro", "#define W wwwwwwwwwwwwwwwwwwww\nW  a   b\tW\n",
     {"wwwwwwwwwwwwwwwwwwww a b wwwwwwwwwwwwwwwwwwww"}},
    {"macro_in_text_replaced_at_definition", "#define B C\n#define A B\nA B\n", {"C C"}},
    {"replacement_not_rescanned", "#define A B\n#define B C\nA B\n", {"B C"}},
    {"redefining_a_name_macro", "#define A B\n#define A C\nA B\n", {"B C"}},
    {"macros_across_lines", "#define N 5\n#define M N\nM\n", {"5"}},
    {"ifdef_defined", "#define D\n#ifdef D\na\n#else\nb\n#endif\nc\n", {"a", "c"}},
    {"ifdef_undefined", "#ifdef U\na\n#else\nb\n#endif\nc\n", {"b", "c"}},
    {"ifndef_undefined", "#ifndef U\na\n#else\nb\n#endif\n", {"a"}},
    {"ifndef_defined", "#define D 1\n#ifndef D\na\n#endif\nb\n", {"b"}},
    {"ifdef_without_name_skips", "#ifdef\nx\n#endif\ny\n", {"y"}},
    {"ifndef_without_name_compiles", "#ifndef\nx\n#endif\n", {"x"}},
    {"directive_after_blanks", "  #ifdef U\nx\n  #endif junk\ny\n", {"y"}},
    {"nested_inside_skipped",
     "#define D\n#ifdef U\n#ifdef D\nx\n#else\ny\n#endif\nz\n#else\nw\n#endif\nv\n",
     {"w", "v"}},
    {"undefined_inner_inside_skipped", "#ifdef U\n#ifdef V\nx\n#endif\ny\n#endif\nz\n", {"z"}},
    {"nested_both_active",
     "#define D\n#ifdef D\n#ifndef D\nx\n#else\ny\n#endif\nz\n#endif\n",
     {"y", "z"}},
    {"comment_across_skipped_lines", "a /* x\n#ifdef U\nskipped */\n#endif\nb */ c\n", {"a  c"}},
};

// GoogleTest accepts letters, digits and underscores in these names and needs them to be unique,
// which binds the name field of every row.
INSTANTIATE_TEST_SUITE_P(Preprocessor, CleanLineTest, ::testing::ValuesIn(kCleanCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, PreprocessLineDeliversTheNextNonBlankLine) {
  feed("\n \t \n#ifdef U\nskipped\n#endif\n  x  y\n");
  preprocess_line();
  EXPECT_EQ(state.line.current_line, state.line.clean_line.data());
  EXPECT_STREQ(state.line.current_line, "x y");
  EXPECT_EQ(state.line.cursor, 0);
  EXPECT_EQ(state.line.cur_char, 'x');
  // At the end of input current_line is left pointing at raw_line, not at clean_line, and cur_char
  // is 0, so code that looks at the cursor sees an empty line.
  preprocess_line();
  EXPECT_TRUE(state.end_of_input);
  EXPECT_EQ(state.line.current_line, state.line.raw_line.data());
  EXPECT_EQ(state.line.cur_char, 0);
}

TEST_F(InputTest, UnterminatedStringTakesTheNewlineAndReports) {
  StderrCapture err;
  // The string runs on through the newline, and a closing quote is then added, so later stages
  // still see a complete string. The marker's six spaces mean cursor 7: six characters of text and
  // the newline have been passed.
  EXPECT_EQ(collect("x=\"abc\ny;\n"), (Lines{"x=\"abc\n\"", "y;"}));
  // Shown on the raw line, which still ends in its newline.
  EXPECT_EQ(err.finish(), "x=\"abc\n\n      /\\\n**** no quote\n");
}

TEST_F(InputTest, UnterminatedCharacterConstantReports) {
  StderrCapture err;
  EXPECT_EQ(collect("c='a\n"), (Lines{"c='a\n'"}));
  EXPECT_NE(err.finish().find("**** no apostrophe\n"), std::string::npos);
}

TEST_F(InputTest, LongMacroUsedTwiceMakesTheLineTooLong) {
  const std::string text(100, 'x');
  StderrCapture err;
  const Lines lines = collect("#define L " + text + "\nL L\nnext\n");
  ASSERT_EQ(lines.size(), 2u);
  // The full expansion has 100 + 1 + 100 = 201 characters. The first 127 are kept: one whole
  // replacement, the blank and 26 characters of the second. The line is still delivered, and
  // reading goes on with the next.
  EXPECT_EQ(lines[0], (text + " " + text).substr(0, 127));
  EXPECT_EQ(lines[1], "next");
  EXPECT_NE(err.finish().find("**** line too long\n"), std::string::npos);
}

TEST_F(InputTest, CleanLineOf127CharactersFits) {
  // 63 + 1 + 63 gives exactly 127 characters, the longest clean line accepted without a report.
  const std::string text(63, 'y');
  StderrCapture err;
  const Lines lines = collect("#define L " + text + "\nL L\n");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], text + " " + text);
  EXPECT_EQ(err.finish(), "");
}

TEST_F(InputTest, UnmatchedElseAndEndifReportAndAreIgnored) {
  StderrCapture err;
  EXPECT_EQ(collect("#endif\nx\n#else\ny\n"), (Lines{"x", "y"}));
  const std::string shown = err.finish();
  // Two reports appear although no statement ended between them, because this report leaves
  // error_shown clear. The raw line is shown with its own newline, hence the empty line before the
  // marker.
  EXPECT_EQ(shown,
            "#endif\n\n     /\\\n**** no matching #if...\n"
            "#else\n\n    /\\\n**** no matching #if...\n");
  EXPECT_FALSE(state.error_shown);
}

TEST_F(InputTest, ThreeHundredMacrosFitAndTheNextIsDropped) {
  std::string text;
  char name[16];
  // M0 to M299 fill the table with 300 entries. The line added below uses the first, a middle and
  // the last of them, to show that each part of the table can still be found.
  for (int i = 0; i < 300; ++i) {
    std::snprintf(name, sizeof name, "M%d", i);
    text += std::string("#define ") + name + " v" + std::to_string(i) + "\n";
  }
  text += "M0 M150 M299\n#define M300 1\nM300\n";
  StderrCapture err;
  const Lines lines = collect(text);
  // The dropped definition leaves the rest of its line to be parsed.
  EXPECT_EQ(lines, (Lines{"v0 v150 v299", "1", "M300"}));
  // The eleven spaces mean cursor 12, right after "#define M300": the name had been read when the
  // table was found full. The text " 1" is then left over, which is why collect() returns it as a
  // line.
  EXPECT_EQ(err.finish(), "#define M300 1\n           /\\\n**** macro name table full\n");
}

TEST_F(InputTest, DefineWithoutNameIsIllegalAndDiscardsTheLine) {
  StderrCapture err;
  EXPECT_EQ(collect("#define 12 x\ny\n"), (Lines{"y"}));
  EXPECT_NE(err.finish().find("**** illegal symbol\n"), std::string::npos);
}

TEST_F(InputTest, ResetForgetsMacrosAndConditionals) {
  // Ends with an #ifdef still open and skipping. If either kind of state outlived restart(), the
  // second run would give "1" for A or drop the line altogether.
  EXPECT_EQ(collect("#define A 1\n#ifdef U\n"), Lines{});
  restart();
  EXPECT_EQ(collect("A\n"), (Lines{"A"}));
}

// ---- Line input ----

TEST_F(InputTest, LongPhysicalLineArrivesInPieces) {
  feed(std::string(200, 'z') + "\nnext\n");
  // read_line() is called here without preprocess_line(), so the test itself points current_line
  // at raw_line first.
  state.line.current_line = state.line.raw_line.data();
  read_line();
  // A line is read at most 126 characters at a time, so 200 characters arrive as 126 and 74. A
  // piece without a newline at its end tells the reader that the physical line goes on.
  EXPECT_EQ(std::string(state.line.current_line), std::string(126, 'z'));
  read_line();
  EXPECT_EQ(std::string(state.line.current_line), std::string(74, 'z') + "\n");
  read_line();
  EXPECT_EQ(std::string(state.line.current_line), "next\n");
  EXPECT_EQ(state.line.cursor, 0);
  EXPECT_EQ(state.line.cur_char, 'n');
  EXPECT_EQ(state.line.peek_char, 'e');
}

TEST_F(InputTest, EndOfFileDeliversAnEmptyLineThenEndsTheInput) {
  feed("a\nb");
  state.line.current_line = state.line.raw_line.data();
  read_line();
  EXPECT_STREQ(state.line.current_line, "a\n");
  read_line();
  EXPECT_STREQ(state.line.current_line, "b");
  // The end comes in two steps: one read delivers an empty line and gives up the source handle,
  // and the next one sets end_of_input. Code that tests the flag right after the empty line still
  // finds it false.
  read_line();
  EXPECT_STREQ(state.line.current_line, "");
  EXPECT_EQ(state.source_file, platform::kNoHandle);
  EXPECT_FALSE(state.end_of_input);
  read_line();
  EXPECT_TRUE(state.end_of_input);
  EXPECT_EQ(state.line.cur_char, 0);
}

TEST_F(InputTest, CursorOperations) {
  set_line("ab");
  EXPECT_EQ(take_char(), 'a');
  EXPECT_EQ(state.line.cur_char, 'b');
  EXPECT_EQ(state.line.peek_char, 0);
  EXPECT_EQ(take_char(), 'b');
  // At the end of the line take_char() returns 0 and leaves the cursor where it is, so repeated
  // calls cannot run past the terminator.
  EXPECT_EQ(take_char(), 0);
  EXPECT_EQ(state.line.cursor, 2);
  set_cursor(1);
  EXPECT_EQ(state.line.cur_char, 'b');
  EXPECT_STREQ(text_at_cursor(), "b");
  restart_line();
  EXPECT_EQ(state.line.cur_char, 'a');
  EXPECT_EQ(state.line.peek_char, 'b');
  advance(5);  // stops at the end of the line
  EXPECT_EQ(state.line.cursor, 2);
  set_line("xyz");
  // Discarding empties the text itself and does not merely move the cursor, so restart_line()
  // could not bring the old line back.
  discard_line();
  EXPECT_EQ(state.line.cur_char, 0);
  EXPECT_EQ(state.line.clean_line[0], 0);
}

TEST_F(InputTest, IncludeFileIsReadThenTheSourceResumes) {
  TempDir dir;
  const std::string path = dir.write("inc.h", "inner1\ninner2");
  // The name may stand in quotes, in angle brackets or bare. Each round restarts first, since the
  // round before it ended at the end of input. The file's last line has no newline and must still
  // not run into "after".
  for (const std::string& form : {"\"" + path + "\"", "<" + path + ">", path}) {
    SCOPED_TRACE(form);
    restart();
    EXPECT_EQ(collect("#include " + form + "\nafter\n"), (Lines{"inner1", "inner2", "after"}));
    EXPECT_EQ(state.include_file, platform::kNoHandle);
    EXPECT_FALSE(state.error_shown);
  }
}

TEST_F(InputTest, IncludeNameOnTheNextLine) {
  TempDir dir;
  const std::string path = dir.write("inc.h", "inner\n");
  // The blanks after #include are skipped across the line end, so the name is taken from the next
  // clean line.
  EXPECT_EQ(collect("#include\n" + path + "\nafter\n"), (Lines{"inner", "after"}));
}

TEST_F(InputTest, IncludeWithoutNameAtTheEndOfInput) {
  StderrCapture err;
  EXPECT_EQ(collect("x\n#include\n"), (Lines{"x"}));
  // The blank skip ran into the end of input: the name is empty, and the
  // empty line is what is shown.
  EXPECT_EQ(err.finish(), "\n/\\\n**** open failure on include file\n");
  EXPECT_EQ(state.include_file, platform::kNoHandle);
}

TEST_F(InputTest, IncludeFilesNest) {
  TempDir dir;
  const std::string c = dir.write("c.h", "c1\n");
  const std::string b = dir.write("b.h", "b1\n#include " + c + "\nb2");
  // c.h is included from b.h and then again from a.h, so a file that has been closed can be opened
  // a second time. In b.h the last line has no newline, and a.h must still resume on a line of its
  // own.
  const std::string a = dir.write("a.h", "a1\n#include " + b + "\na2\n#include " + c + "\n");
  EXPECT_EQ(collect("#include " + a + "\nmain\n"),
            (Lines{"a1", "b1", "c1", "b2", "a2", "c1", "main"}));
  EXPECT_EQ(state.include_file, platform::kNoHandle);
  EXPECT_EQ(state.outer_count, 0);
  // Handles below 3 are the standard streams. Every handle above them must be closed again, or a
  // long run with many includes would use up the table.
  for (int handle = 3; handle < platform::kMaxHandles; ++handle) {
    EXPECT_FALSE(platform::is_open(handle)) << handle;
  }
}

TEST_F(InputTest, IncludeFailureReportsAndContinues) {
  TempDir dir;
  const std::string a = dir.write("a.h", "a1\n#include nothere.h\na2\n");
  StderrCapture err;
  EXPECT_EQ(collect("#include " + a + "\nmain\n"), (Lines{"a1", "a2", "main"}));
  // The marker's 17 spaces mean cursor 18, the length of "#include nothere.h", so the whole name
  // was read before the open failed. Reading then goes on in the including file, hence a2 in the
  // result.
  EXPECT_EQ(err.finish(),
            "#include nothere.h\n                 /\\\n"
            "**** open failure on include file\n");
  EXPECT_EQ(state.include_file, platform::kNoHandle);
}

TEST_F(InputTest, IncludeNameMustFitItsBuffer) {
  TempDir dir;
  // The directory's path has 13 characters: a name of 29 characters, and
  // one of 30 whose first 29 are the other, which must not be opened cut.
  const std::string fits = dir.write(std::string(13, 'f') + ".h", "fits\n");
  const std::string too_long = dir.write(std::string(13, 'f') + ".hx", "opened\n");
  // 13 for the directory, 1 for the slash and 13 + 2 for the file name make 29. These checks stop
  // the test if the scratch directory's path changes length, since the names would then miss the
  // limit they are meant to probe.
  ASSERT_EQ(fits.size(), 29u);
  ASSERT_EQ(too_long.size(), 30u);
  EXPECT_EQ(collect("#include " + fits + "\n"), (Lines{"fits"}));
  EXPECT_FALSE(state.error_shown);
  restart();
  StderrCapture err;
  EXPECT_EQ(collect("#include " + too_long + "\nafter\n"), (Lines{"after"}));
  EXPECT_NE(err.finish().find("**** open failure on include file\n"), std::string::npos);
}

TEST_F(InputTest, SelfIncludingFileIsCutOff) {
  TempDir dir;
  // Written twice: the first, empty write yields the path, which the second needs in order to name
  // the file inside itself.
  const std::string path = dir.write("x.h", "");
  dir.write("x.h", "line\n#include " + path + "\n");
  StderrCapture err;
  const Lines lines = collect("#include " + path + "\nmain\n");
  // The first open and 100 nested in it; then each ends in turn, and every
  // one was closed.
  ASSERT_EQ(lines.size(), 102u);
  EXPECT_EQ(lines.front(), "line");
  EXPECT_EQ(lines[100], "line");
  EXPECT_EQ(lines.back(), "main");
  // The file exists: the message says why it was not opened again.
  const std::string shown = err.finish();
  EXPECT_NE(shown.find("**** include nesting too deep\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("open failure"), std::string::npos) << shown;
  for (int handle = 3; handle < platform::kMaxHandles; ++handle) {
    EXPECT_FALSE(platform::is_open(handle)) << handle;
  }
}

TEST_F(InputTest, IncludesThatDoubleAtEachLevelAreCutOff) {
  // A file that includes itself twice would be read 2^100 times: the opens made from one
  // #include of the source file are bounded, and reading goes on.
  TempDir dir;
  const std::string path = dir.write("x.h", "");
  dir.write("x.h", "#include " + path + "\n#include " + path + "\nline\n");
  StderrCapture err;
  const Lines lines = collect("#include " + path + "\nmain\n");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "main");
  // Each successful open adds at most one "line", as the file has one line of plain text, and
  // "main" adds one more. The number of lines therefore bounds the number of opens.
  EXPECT_LE(lines.size(), static_cast<std::size_t>(kIncludeOpensLimit + 1));
  EXPECT_NE(err.finish().find("**** include nesting too deep\n"), std::string::npos);
  for (int handle = 3; handle < platform::kMaxHandles; ++handle) {
    EXPECT_FALSE(platform::is_open(handle)) << handle;
  }
}

TEST_F(InputTest, ListingOnTheOutputHandleMarksSourceLines) {
  // With both on one handle the listing lands among the generated assembly, where the leading
  // semicolon turns each source line into a comment. Lines dropped by an #ifdef are listed too.
  output::options.listing_file = output::options.output_file;
  EXPECT_EQ(collect("a\n#ifdef U\n  skipped\n#endif\nb"), (Lines{"a", "b"}));
  // Every line read is listed, the last one given its newline.
  EXPECT_EQ(output(), ";a\n;#ifdef U\n;  skipped\n;#endif\n;b\n");
}

TEST_F(InputTest, ListingOnAnotherHandleIsUnmarked) {
  TempDir dir;
  const std::string path = dir.write("list.txt", "");
  output::options.listing_file = platform::open_file(path.c_str(), platform::OpenMode::Write);
  ASSERT_GT(output::options.listing_file, 2);
  const std::string text = std::string(130, 'q') + "\nend\n";
  EXPECT_EQ(collect(text).size(), 3u);
  // Closed before the file is read back, so that the whole listing has been written out.
  platform::close_file(output::options.listing_file);
  std::ifstream in(path, std::ios::binary);
  std::stringstream listed;
  listed << in.rdbuf();
  // The 130 characters are read as pieces of 126 and 4, and the listing gives each piece its own
  // line. This is also why collect() returns three lines for an input of two.
  EXPECT_EQ(listed.str(), std::string(126, 'q') + "\n" + "qqqq\nend\n");
  EXPECT_EQ(output(), "");
}

TEST_F(InputTest, ListingToAClosedHandleIsHarmless) {
  // No file is open on handle 9. Neither the diagnostic's listing copy nor the listed source lines
  // may disturb the report on standard error or the lines read.
  output::options.listing_file = 9;
  StderrCapture err;
  set_line("x");
  report_error("oops");
  EXPECT_EQ(collect("a\n"), (Lines{"a"}));
  EXPECT_EQ(err.finish(), "x\n/\\\n**** oops\n");
}

// copied is what must reach standard output, and after holds the lines that collect() returns once
// the block is over.
struct AsmCase {
  const char* name;
  const char* text;
  const char* copied;
  Lines after;
};

void PrintTo(const AsmCase& c, std::ostream* os) {
  *os << c.name;
}

class AsmBlockTest : public InputTest, public ::testing::WithParamInterface<AsmCase> {};

TEST_P(AsmBlockTest, CopiesTheBlock) {
  EXPECT_EQ(collect(GetParam().text), GetParam().after);
  EXPECT_EQ(output(), GetParam().copied);
  // Directives and macros are left alone inside a block, so preprocessing has to be back on
  // however the block ended, or the lines after it would go unexpanded.
  EXPECT_TRUE(state.preprocess_on);
}

// The rest of the #asm line is dropped, and a line that begins with #endasm after blanks closes
// the block even if more text follows. The long line has 3 + 40 + 50 + 40 = 133 characters, is
// read as 126 and 7, and must come out joined, unlike in a listing.
const AsmCase kAsmCases[] = {
    {"lines_copied_as_read",
     "#asm junk\n  mov ax,1 ; /* c */ \"x\n\tnop\n#endasm\nafter\n",
     "  mov ax,1 ; /* c */ \"x\n\tnop\n",
     {"after"}},
    {"blank_lines_not_copied", "#asm\n\n   \nnop\n\n#endasm\n", "nop\n", {}},
    {"endasm_prefix_ends_block", "#asm\nnop\n  #endasmXYZ\nafter\n", "nop\n", {"after"}},
    {"directives_and_macros_untouched",
     "#define A 1\n#asm\n#ifdef U\nA\n#endasm\nA\n",
     "#ifdef U\nA\n",
     {"1"}},
    {"end_of_input_ends_block", "#asm\nnop\n", "nop\n", {}},
    {"last_line_gets_newline", "#asm\nnop", "nop\n", {}},
    {"long_line_pieces_join",
     "#asm\n ; 0123456789012345678901234567890123456789"
     "01234567890123456789012345678901234567890123456789"
     "0123456789012345678901234567890123456789\n#endasm\n",
     " ; 0123456789012345678901234567890123456789"
     "01234567890123456789012345678901234567890123456789"
     "0123456789012345678901234567890123456789\n",
     {}},
};

INSTANTIATE_TEST_SUITE_P(Input, AsmBlockTest, ::testing::ValuesIn(kAsmCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Scanner ----

struct OperatorCase {
  // The list holds operators separated by blanks; index is the position of the matching one,
  // counted from 0, and length its number of characters.
  const char* text;
  const char* list;
  bool found;
  int index;
  int length;
};

TEST_F(InputTest, MatchOperator) {
  // An operator is refused when "=" or a repeat of its last character follows. With "+ -" in the
  // list, "++" and "+=" both fail, so a short operator cannot take the front of a longer one. "||
  // a" fails against "|" but matches "||".
  const OperatorCase cases[] = {
      {"<= x", "<= >= < >", true, 0, 2}, {">=1", "<= >= < >", true, 1, 2},
      {"< x", "<= >= < >", true, 2, 1},  {">b", "<= >= < >", true, 3, 1},
      {"<<", "<= >= < >", false, 0, 0},  {"<==", "<= >= < >", false, 0, 0},
      {"  >> 1", ">> <<", true, 0, 2},   {"<<2", ">> <<", true, 1, 2},
      {">>=", ">> <<", false, 0, 0},     {"+ 1", "+ -", true, 0, 1},
      {"-x", "+ -", true, 1, 1},         {"++", "+ -", false, 0, 0},
      {"+=", "+ -", false, 0, 0},        {"|| a", "|", false, 0, 0},
      {"|| a", "||", true, 0, 2},        {"|a", "|", true, 0, 1},
      {"===", "== !=", false, 0, 0},     {"!= 1", "== !=", true, 1, 2},
      {"&&&", "&&", false, 0, 0},        {"&& b", "&&", true, 0, 2},
      {"**p", "* / %", false, 0, 0},     {"% 2", "* / %", true, 2, 1},
      {"x", "* / %", false, 0, 0},
  };
  for (const OperatorCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + c.list);
    set_line(c.text);
    // An impossible value, so that a length left over from the row before cannot satisfy the check
    // below.
    state.operator_length = -1;
    const bool found = match_operator(c.list);
    EXPECT_EQ(found, c.found);
    // Only the blanks before the operator are consumed.
    EXPECT_EQ(text_at_cursor()[0], c.text[std::strspn(c.text, " ")]);
    // A match leaves the operator itself at the cursor; operator_length tells how far to advance
    // past it. After a failure neither field is checked.
    if (c.found) {
      EXPECT_EQ(state.operator_index, c.index);
      EXPECT_EQ(state.operator_length, c.length);
    }
  }
}

struct WordCase {
  const char* text;
  const char* word;
  bool found;
  const char* rest;  // the text at the cursor afterwards
};

TEST_F(InputTest, MatchWordAndMatchText) {
  // A word matches if the next character cannot continue a name, so "int+1" matches and "integer"
  // does not. The byte 0x80 is no name character and ends the word. A failed match leaves the word
  // unread.
  const WordCase words[] = {
      {"int x", "int", true, " x"},
      {"  int+1", "int", true, "+1"},
      {"integer", "int", false, "integer"},
      {"in", "int", false, "in"},
      {"char", "char", true, ""},
      {"unsignedx", "unsigned", false, "unsignedx"},
      {"unsigned_", "unsigned", false, "unsigned_"},
      {"unsigned int", "unsigned", true, " int"},
      {"int\x80", "int", true, "\x80"},
      {"Int", "int", false, "Int"},
  };
  for (const WordCase& c : words) {
    SCOPED_TRACE(c.text);
    set_line(c.text);
    EXPECT_EQ(match_word(c.word), c.found);
    EXPECT_STREQ(text_at_cursor(), c.rest);
  }
  // match_text() compares characters alone and does not care what follows, so "#asmfoo" matches
  // "#asm". Blanks are skipped before the text but not inside it: "+ =1" is not "+=".
  const WordCase texts[] = {
      {"#asmfoo", "#asm", true, "foo"},
      {"  +=1", "+=", true, "1"},
      {"+ =1", "+=", false, "+ =1"},
      {"(", "(", true, ""},
  };
  for (const WordCase& c : texts) {
    SCOPED_TRACE(c.text);
    set_line(c.text);
    EXPECT_EQ(match_text(c.word), c.found);
    EXPECT_STREQ(text_at_cursor(), c.rest);
  }
}

TEST_F(InputTest, WordMatchLengthAndPrefixLength) {
  EXPECT_EQ(word_match_length("abcdefgh", "abcdefgh", 8), 8);
  EXPECT_EQ(word_match_length("ab+", "ab", 8), 2);
  // Both names must end at the same place, so neither "ab" against "abc" nor the reverse counts.
  // Zero means no match, and two empty names give it as well.
  EXPECT_EQ(word_match_length("ab", "abc", 8), 0);
  EXPECT_EQ(word_match_length("abc", "ab", 8), 0);
  EXPECT_EQ(word_match_length("", "", 8), 0);
  EXPECT_EQ(word_match_length("ab\x90", "ab\x90", 8), 2);
  EXPECT_EQ(prefix_length("<<=", "<<"), 2);
  EXPECT_EQ(prefix_length("<", "<<"), 0);
  // An empty prefix gives 0, which callers cannot tell from a mismatch.
  EXPECT_EQ(prefix_length("abc", ""), 0);
}

TEST_F(InputTest, ScanName) {
  set_line("  abcdefghijkl+1");
  EXPECT_TRUE(scan_name(state.name_buffer));
  // Only the first 8 characters are kept, but the cursor passes the whole word; otherwise "ijkl"
  // would be read as a second name.
  EXPECT_STREQ(state.name_buffer, "abcdefgh");
  EXPECT_STREQ(text_at_cursor(), "+1");
  set_line(" 9abc");
  // Filled beforehand to show that a failed scan empties the buffer instead of leaving the old
  // name in it.
  std::strcpy(state.name_buffer, "old");
  EXPECT_FALSE(scan_name(state.name_buffer));
  EXPECT_STREQ(state.name_buffer, "");
  EXPECT_STREQ(text_at_cursor(), "9abc");
  set_line("_x1 y");
  EXPECT_TRUE(scan_name(state.name_buffer));
  EXPECT_STREQ(state.name_buffer, "_x1");
}

// The label test's look ahead: a name with the character right after it,
// the cursor left where it was.
TEST_F(InputTest, NameFollowedBy) {
  // The character must follow the full name directly: "lab :" fails because of the blank, and
  // "abcdefghij:" succeeds although it is longer than the 8 characters a name keeps. "x::" passes
  // because a single character is looked at.
  const struct {
    const char* line;
    bool colon;
  } rows[] = {{"lab: x", true},   {"a1_b:", true},  {"lab :", false}, {"9a:", false},
              {":", false},       {"abc", false},   {"x::", true},    {"abcdefghij:", true},
              {"x=a:b", false}};
  for (const auto& row : rows) {
    set_line(row.line);
    EXPECT_EQ(name_followed_by(':'), row.colon) << row.line;
    EXPECT_EQ(state.line.cursor, 0) << row.line;
  }
}

// The key a scan gives is the one name_key makes of the buffer it filled:
// the 8 characters kept, with their hash.
TEST_F(InputTest, ScanNameGivesTheKeyOfTheNameKept) {
  // The characters are packed into bits with the first in the lowest byte: "_x1" is 0x5F, 0x78,
  // 0x31 and gives 0x31785F. Eight characters fill all 64 bits.
  const struct {
    const char* line;
    const char* name;
    std::uint64_t bits;
  } rows[] = {
      {"a+b", "a", 0x61},
      {" _x1 y", "_x1", 0x31785F},
      {"abcdefgh;", "abcdefgh", 0x6867666564636261},
      {"abcdefghijkl+1", "abcdefgh", 0x6867666564636261},
      {"9abc", "", 0},
  };
  for (const auto& row : rows) {
    set_line(row.line);
    // Starts with nonzero values, so the row without a name shows that a failed scan overwrites
    // the key.
    NameKey key{1, 1};
    EXPECT_EQ(scan_name(state.name_buffer, key), row.name[0] != 0) << row.line;
    EXPECT_STREQ(state.name_buffer, row.name) << row.line;
    EXPECT_EQ(key.bits, row.bits) << row.line;
    EXPECT_EQ(key.hash, name_hash(row.name)) << row.line;
    EXPECT_EQ(name_key(state.name_buffer).bits, row.bits) << row.line;
  }
}

// A text compared whole: its name ends at the first other character, and a
// name longer than 8 characters (which no entry holds) gets the key 0.
TEST_F(InputTest, NameKeyOfAText) {
  EXPECT_EQ(name_key("ab+c").bits, name_key("ab").bits);
  EXPECT_EQ(name_key("ab+c").hash, name_hash("ab+c"));
  // The value 0 thus covers three cases: a name that is too long, an empty text, and a text that
  // does not begin with a name.
  EXPECT_EQ(name_key("abcdefghi").bits, 0u);
  EXPECT_EQ(name_key("").bits, 0u);
  EXPECT_EQ(name_key("+").bits, 0u);
}

TEST_F(InputTest, SkipBlanksFetchesTheNextCleanLine) {
  feed("  next  line\n");
  set_line("   ");
  skip_blanks();
  EXPECT_STREQ(text_at_cursor(), "next line");
  EXPECT_EQ(state.line.current_line, state.line.clean_line.data());
  // On a character that is not blank nothing moves and no line is fetched, so calling it
  // repeatedly does no harm.
  skip_blanks();
  EXPECT_EQ(state.line.cursor, 0);
  discard_line();
  skip_blanks();
  EXPECT_TRUE(state.end_of_input);
  EXPECT_EQ(state.line.cur_char, 0);
}

TEST_F(InputTest, AtStatementEnd) {
  set_line("}");
  EXPECT_FALSE(at_statement_end());
  set_line("  ;x");
  EXPECT_TRUE(at_statement_end());
  EXPECT_STREQ(text_at_cursor(), ";x");
  // The end of input also counts as the end of a statement, so a loop that waits for the semicolon
  // stops when the text runs out.
  set_line("");
  EXPECT_TRUE(at_statement_end());
  EXPECT_TRUE(state.end_of_input);
}

TEST_F(InputTest, SkipJunk) {
  // Skips one run, either of name characters or of others, together with the blanks after it:
  // "12ab3 " goes as a unit and leaves "+ x". When the line is used up, as with "@@", the next one
  // is fetched.
  set_line("12ab3 + x");
  skip_junk();
  EXPECT_STREQ(text_at_cursor(), "+ x");
  set_line("+- name");
  skip_junk();
  EXPECT_STREQ(text_at_cursor(), "name");
  feed("next\n");
  set_line("@@");
  skip_junk();
  EXPECT_STREQ(text_at_cursor(), "next");
}

TEST_F(InputTest, FetchCharCrossesLines) {
  feed("b\n");
  set_line("a");
  EXPECT_EQ(fetch_char(), 'a');
  EXPECT_EQ(fetch_char(), 'b');
  // A zero comes back once the input is exhausted; the end of a line alone is crossed without
  // being reported.
  EXPECT_EQ(fetch_char(), 0);
  EXPECT_TRUE(state.end_of_input);
}

TEST_F(InputTest, CharacterClasses) {
  // Covers negative values because a byte above 127 becomes negative in a signed char. Such a byte
  // is not white space here, although the preprocessor turns it into a blank when it builds a
  // clean line. Zero is not white space either, since it ends the line.
  for (int c = -128; c < 128; ++c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    const bool digit = c >= '0' && c <= '9';
    EXPECT_EQ(is_name_start(static_cast<std::int16_t>(c)), letter) << c;
    EXPECT_EQ(is_name_char(static_cast<std::int16_t>(c)), letter || digit) << c;
    const char text[2] = {static_cast<char>(c), 0};
    set_line(text);
    EXPECT_EQ(at_white_space(), c != 0 && c <= 32) << c;
  }
}

TEST_F(InputTest, LittleEndianFields) {
  const std::uint8_t a[] = {0x34, 0x12};
  EXPECT_EQ(read_le(a, 2), 0x1234);
  const std::uint8_t b[] = {0x01, 0xFE};
  EXPECT_EQ(read_le(b, 2), static_cast<std::int16_t>(0xFE01));
  const std::uint8_t c[] = {254};
  // A field of one byte is sign-extended, so 254 reads as -2, while 0xFF followed by a zero byte
  // reads as 255 because the sign then comes from the second byte.
  EXPECT_EQ(read_le(c, 1), -2);
  const std::uint8_t d[] = {0xFF, 0x00};
  EXPECT_EQ(read_le(d, 2), 255);
  std::uint8_t out[3] = {9, 9, 9};
  write_le(-2, out, 2);
  EXPECT_EQ(out[0], 0xFE);
  EXPECT_EQ(out[1], 0xFF);
  EXPECT_EQ(out[2], 9);
  // With a width of 1 the low byte 0x34 is stored and the high byte is dropped; out[1] keeps the
  // 0xFF of the earlier write.
  write_le(0x1234, out, 1);
  EXPECT_EQ(out[0], 0x34);
  EXPECT_EQ(out[1], 0xFF);
  write_le(-12345, out, 2);
  EXPECT_EQ(read_le(out, 2), -12345);
}

// Global because the run ends inside the recursion, so descend() has no chance to return how deep
// it got.
int depth_reached = 0;

// Recurses with a frame of more than 1 KiB until check_free_memory ends
// the run.
int descend(int depth) {
  // Volatile, and read again after the recursive call, so that the array stays in use and the call
  // cannot be turned into a loop that takes no stack.
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  depth_reached = depth;
  check_free_memory();
  if (depth > 100000) return 0;
  return descend(depth + 1) + frame[0];
}

TEST_F(InputTest, DeepRecursionEndsTheRunWithStatus1) {
  // Sets the point from which stack use is measured, so it must come before the first
  // check_free_memory().
  mark_stack_base();
  check_free_memory();  // shallow: nothing happens
  StderrCapture err;
  EXPECT_EQ(test::run_end_status([] { (void)descend(0); }), 1);
  EXPECT_EQ(err.finish(), "");
  // Stopped by the budget of 1 MiB: each level takes more than 1 KiB.
  EXPECT_GT(depth_reached, 100);
  // 1 MiB divided by 1 KiB is 1024 levels. The depth is recorded before the check, so the level
  // that was stopped is counted too.
  EXPECT_LE(depth_reached, 1025);
}

// ---- Diagnostics ----

TEST_F(InputTest, MarkerStandsUnderTheCursor) {
  // The marker is preceded by one space fewer than the cursor's value, so the backslash stands
  // under the cursor and the slash under the character before it: cursor 10 gives 9 spaces. At
  // cursor 0 there is no room for that, and the marker starts in the first column.
  const struct {
    int cursor;
    const char* marker;
  } cases[] = {{0, "/\\"}, {1, "/\\"}, {2, " /\\"}, {10, "         /\\"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cursor);
    // set_line() does not clear the flag, and the report of the previous round would silence this
    // one.
    state.error_shown = false;
    set_line("0123456789abc");
    set_cursor(c.cursor);
    StderrCapture err;
    report_error("bad thing");
    EXPECT_EQ(err.finish(), std::string("0123456789abc\n") + c.marker + "\n**** bad thing\n");
  }
}

TEST_F(InputTest, OneDiagnosticPerStatement) {
  StderrCapture err;
  set_line("a b; c");
  report_error("first");
  report_error("second");
  EXPECT_TRUE(state.error_shown);
  require_token("(");  // missing, but quiet
  set_cursor(3);
  // Finding the semicolon at index 3 ends the statement and clears error_shown, which lets the
  // next error through.
  require_semicolon();
  EXPECT_FALSE(state.error_shown);
  // Skips the blank and finds "c" at index 5, so the marker gets four spaces.
  require_semicolon();
  EXPECT_TRUE(state.error_shown);
  EXPECT_EQ(err.finish(), "a b; c\n/\\\n**** first\na b; c\n    /\\\n**** no semicolon\n");
}

TEST_F(InputTest, FixedMessages) {
  // Plain function pointers; a lambda without captures converts to one, which lets require_token()
  // join the table in spite of its argument.
  const struct {
    void (*report)();
    const char* message;
  } cases[] = {
      {[] { require_token(")"); }, "missing token"}, {report_illegal_symbol, "illegal symbol"},
      {report_already_defined, "already defined"},   {report_must_be_lvalue, "must be lvalue"},
      {report_no_matching_if, "no matching #if..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    state.error_shown = false;
    set_line("x");
    StderrCapture err;
    c.report();
    EXPECT_EQ(err.finish(), std::string("x\n/\\\n**** ") + c.message + "\n");
  }
  // The unmatched directive leaves the next error of the statement visible.
  EXPECT_FALSE(state.error_shown);
}

TEST_F(InputTest, IllegalSymbolSkipsTheBadToken) {
  StderrCapture err;
  set_line("9zz = 1");
  // After the report the offending word and the blanks behind it are skipped, so that parsing goes
  // on from a new token instead of stumbling over the same one.
  report_illegal_symbol();
  EXPECT_STREQ(text_at_cursor(), "= 1");
}

TEST_F(InputTest, BellFollowsEachShownDiagnostic) {
  output::options.alarm_option = true;
  StderrCapture err;
  set_line("x");
  report_error("one");
  report_error("hidden");
  state.error_shown = false;
  report_error("two");
  // The bell comes after the message's newline, so it stands directly before the next diagnostic's
  // source line. The hidden one adds no bell.
  EXPECT_EQ(err.finish(), "x\n/\\\n**** one\n\ax\n/\\\n**** two\n\a");
}

TEST_F(InputTest, PauseFollowsEachShownDiagnostic) {
  // A Ctrl-C typed while the compiler waits for Enter ends the run with 2,
  // which shows whether a diagnostic paused.
  output::options.pause_option = true;
  output::options.listing_file = output::options.output_file;
  // Holds a single Enter, which the first pause uses up.
  const char enter[] = "\n";
  platform::set_console_source(enter, 1);
  // Must be in place before the raise below, whose default action would kill the test process.
  platform::install_interrupt_handler();
  StderrCapture err;
  set_line("x");
  report_error("one");  // waits for the Enter, then goes on
  // The interrupt stays pending until the compiler next waits at the console. If the hidden
  // diagnostic paused, the run would end there, outside run_end_status().
  std::raise(SIGINT);
  report_error("hidden");  // not shown, so no pause
  state.error_shown = false;
  const int status = test::run_end_status([] { report_error("two"); });
  // Cleared so that the pending interrupt cannot end a later test; the console source goes as
  // well, since it points at a local array.
  platform::clear_interrupt();
  platform::set_console_source(nullptr, 0);
  EXPECT_EQ(status, 2);
  // "two" was shown before the pause; its listing copy would have followed it.
  EXPECT_EQ(err.finish(), "x\n/\\\n**** one\nx\n/\\\n**** two\n");
  EXPECT_EQ(output(), "/\\\n**** one\n");
}

TEST_F(InputTest, ListingOnTheOutputGetsMarkerWithoutSemicolon) {
  output::options.listing_file = output::options.output_file;
  feed("int  x y;\nz;\n");
  StderrCapture err;
  preprocess_line();
  set_cursor(6);
  report_error("no semicolon");
  const std::string shown = err.finish();
  // The listing already holds the source line as it was read, so only the marker and the message
  // are added to it, while standard error also repeats the clean line. The marker's column is
  // counted on the clean line.
  EXPECT_EQ(output(), ";int  x y;\n     /\\\n**** no semicolon\n");
  EXPECT_EQ(shown, "int x y;\n     /\\\n**** no semicolon\n");
}

TEST_F(InputTest, FatalReportEndsTheRunWith7) {
  set_line("x");
  const auto fatal = [] { report_fatal("literal queue overflow"); };
  StderrCapture err;
  EXPECT_EQ(test::run_end_status(fatal), 7);
  EXPECT_EQ(err.finish(), "x\n/\\\n**** literal queue overflow\n");
  // Already in an error: nothing shown, the run still ends.
  StderrCapture quiet;
  // The first run left error_shown set, which silences the message but must not keep a fatal error
  // from ending the run.
  EXPECT_EQ(test::run_end_status(fatal), 7);
  EXPECT_EQ(quiet.finish(), "");
}

}  // namespace
}  // namespace mivo::input
