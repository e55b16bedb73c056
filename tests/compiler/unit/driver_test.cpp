// The driver in-process: options, input files, exit statuses and messages.
#include "driver/driver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "output/output.h"
#include "platform/platform.h"
#include "tests/compiler/unit/test_support.h"

namespace mivo::driver {
namespace {

using test::kBanner;
using test::Outcome;
// Tests compare the complete error text, banner first and exit code last, so this has to match the
// driver's message character for character.
const std::string kUsage = "usage: mivo [file]... [-m] [-a] [-p] [-l#] [-no]\n";

// The framework builds a new fixture for each test, so files written by one test are not there for
// the next.
class DriverTest : public ::testing::Test {
 protected:
  // Names are given relative to the scratch directory: a word that begins
  // with '/' is an option word.
  void SetUp() override { ASSERT_TRUE(scratch_.enter()); }
  // Returns the relative name unchanged, ready to be passed as an argument word.
  std::string write_file(const std::string& name, const std::string& text) {
    scratch_.write(name, text);
    return name;
  }
  // The second argument is the text of standard input. Its empty default means that a run given
  // only option words compiles an empty program.
  static Outcome run_mivo(const std::vector<std::string>& args, const std::string& input = "") {
    return test::run_mivo(args, input);
  }
  test::ScratchDir scratch_;
};

// A row states all the options, not just the one its word sets, so a word that disturbs another
// option fails as well.
struct OptionCase {
  const char* word;
  int listing;
  bool optimize;
  bool alarm;
  bool monitor;
  bool pause;
};

TEST_F(DriverTest, AcceptedOptionWords) {
  // Either prefix and either letter case are accepted. The rows also rely on each run starting
  // from the defaults: after "-NO" turns the optimizer off, the "-a" row expects it on again.
  const std::vector<OptionCase> cases = {
      {"-L5", 5, true, false, false, false},    {"-l5", 5, true, false, false, false},
      {"/l9", 9, true, false, false, false},    {"-l0", 0, true, false, false, false},
      {"-NO", 0, false, false, false, false},   {"-No", 0, false, false, false, false},
      {"-no", 0, false, false, false, false},   {"/nO", 0, false, false, false, false},
      {"-a", 0, true, true, false, false},      {"-A", 0, true, true, false, false},
      {"-m", 0, true, false, true, false},      {"/M", 0, true, false, true, false},
      {"-a ", 0, true, true, false, false},  // a character below 33 ends the word
      {"-no\t", 0, false, false, false, false}, {"-p", 0, true, false, false, true},
      {"-P", 0, true, false, false, true},
  };
  for (const OptionCase& c : cases) {
    const Outcome r = run_mivo({c.word});
    EXPECT_EQ(r.status, 0) << c.word;
    EXPECT_EQ(r.err, kBanner) << c.word;
    // The options are global state that stays readable after the run, until the next run sets it
    // again.
    EXPECT_EQ(output::options.listing_file, c.listing) << c.word;
    EXPECT_EQ(output::options.optimize_enabled, c.optimize) << c.word;
    EXPECT_EQ(output::options.alarm_option, c.alarm) << c.word;
    EXPECT_EQ(output::options.monitor_option, c.monitor) << c.word;
    EXPECT_EQ(output::options.pause_option, c.pause) << c.word;
    EXPECT_EQ(output::options.output_file, platform::kStdout) << c.word;
  }
}

TEST_F(DriverTest, OptionsCombineAndStandAnywhere) {
  const std::string src = write_file("p.c", "");
  const Outcome r = run_mivo({"-m", src, "-l2", "-no"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(output::options.monitor_option);
  EXPECT_FALSE(output::options.optimize_enabled);
  EXPECT_EQ(output::options.listing_file, 2);
  EXPECT_FALSE(output::options.alarm_option);
}

// The list level takes exactly one digit, so "-l", "-l12" and "-l5x" all fail. A correct beginning
// is not enough either: "-nox" and "-ab" have characters left over, and "-n" stops short. The last
// word has bytes above 127, which are negative where char is signed.
TEST_F(DriverTest, BadOptionWordsDrawTheUsageMessage) {
  for (const char* word :
       {"-l12", "-l", "-lx", "-nox", "-x", "-ab", "-", "/", "-n", "-a1", "-l5x", "-\xC3\xA1"}) {
    const Outcome r = run_mivo({word});
    EXPECT_EQ(r.status, 7) << word;
    EXPECT_EQ(r.err, kBanner + kUsage + "Exit Code: 7\n") << word;
    EXPECT_EQ(r.out, "") << word;
  }
}

TEST_F(DriverTest, BadOptionAfterFileNameStopsBeforeOpening) {
  // The file does not exist: the usage error comes first, as every option
  // is read before any file is opened.
  const Outcome r = run_mivo({"missing.c", "-q"});
  EXPECT_EQ(r.status, 7);
  EXPECT_EQ(r.err, kBanner + kUsage + "Exit Code: 7\n");
}

TEST_F(DriverTest, EveryWordIsTakenWhateverTheCount) {
  // Thirty valid words put the one under test in place 31. The first run shows that it is read as
  // an option, the second that a file name in the same place is opened.
  std::vector<std::string> args(30, "-m");
  args.push_back("-x");
  EXPECT_EQ(run_mivo(args).status, 7) << "the 31st word is examined";
  args.back() = "late.c";
  const Outcome r = run_mivo(args);
  EXPECT_EQ(r.status, 7);
  EXPECT_EQ(r.err, kBanner + "open error on late.c\nExit Code: 7\n");
}

TEST_F(DriverTest, MissingInputIsAnOpenError) {
  struct Case {
    std::string word;
    std::string shown;
  };
  // The message has to show all 300 characters plus the extension, so a name cut to a fixed buffer
  // would fail the comparison.
  const std::string long_name(300, 'n');
  const std::vector<Case> cases = {
      {"none.c", "none.c"},          {"prog", "prog.C"},  // ".C" appended to a name without '.'
      {long_name, long_name + ".C"},                      // no length limit on words
      {"sub/x.c", "sub/x.c"},        {"..", ".."},        // a directory is no source file
  };
  for (const Case& c : cases) {
    const Outcome r = run_mivo({c.word});
    EXPECT_EQ(r.status, 7) << c.word;
    EXPECT_EQ(r.err, kBanner + "open error on " + c.shown + "\nExit Code: 7\n") << c.word;
    EXPECT_EQ(r.out, "") << "nothing written before the first input is open";
  }
}

// The run with the full name serves as the reference: equal output shows that the short name led
// to the same file.
TEST_F(DriverTest, NameWithoutDotGetsUpperCaseC) {
  write_file("prog.C", "int x;\n");
  const Outcome with_ext = run_mivo({"prog.C"});
  const Outcome without = run_mivo({"prog"});
  EXPECT_EQ(without.status, 0);
  EXPECT_EQ(without.err, kBanner);
  EXPECT_EQ(without.out, with_ext.out);
  EXPECT_NE(without.out.find("\r\n"), std::string::npos) << "assembly has CR LF line ends";
}

// In b.c, g uses x and f from a.c, which works only if symbols carry over between input files. The
// file both.c holds the two texts joined, so label numbering and segments must also run on without
// a break.
TEST_F(DriverTest, InputFilesFormOneProgram) {
  const std::string a = write_file("a.c", "int x;\nf() { x = 1; }\n");
  const std::string b = write_file("b.c", "int y;\ng() { y = x; f(); }\n");
  const std::string both =
      write_file("both.c", "int x;\nf() { x = 1; }\nint y;\ng() { y = x; f(); }\n");
  const Outcome two = run_mivo({a, b});
  const Outcome one = run_mivo({both});
  EXPECT_EQ(two.status, 0);
  EXPECT_EQ(two.err, kBanner);
  EXPECT_EQ(two.out, one.out);
  EXPECT_NE(two.out.find("_y"), std::string::npos) << "the second file is compiled";
}

TEST_F(DriverTest, StandardInputWhenNoFileIsNamed) {
  const std::string src = write_file("s.c", "int z;\nmain() { z = 2; }\n");
  const Outcome from_file = run_mivo({src});
  // An option word alone names no file, so standard input is read. Its CR LF line ends must
  // compile like plain LF, and the text after the 0x1A character must be ignored, as that
  // character ends the input.
  const Outcome from_stdin = run_mivo({"-a"}, "int z;\r\nmain() { z = 2; }\r\n\x1A junk");
  EXPECT_EQ(from_stdin.status, 0);
  EXPECT_EQ(from_stdin.err, kBanner);
  EXPECT_EQ(from_stdin.out, from_file.out);
}

TEST_F(DriverTest, LaterInputThatCannotBeOpenedKeepsOutputSoFar) {
  const std::string a = write_file("a.c", "int x;\nf() { x = 1; }\n");
  const Outcome whole = run_mivo({a});
  const Outcome cut = run_mivo({a, "gone.c"});
  EXPECT_EQ(cut.status, 7);
  EXPECT_EQ(cut.err, kBanner + "open error on gone.c\nExit Code: 7\n");
  // An empty string is a prefix of anything, so without this check the comparison below would pass
  // even if the output had been lost.
  ASSERT_FALSE(cut.out.empty());
  EXPECT_LT(cut.out.size(), whole.out.size()) << "no trailer after the fatal end";
  EXPECT_EQ(whole.out.compare(0, cut.out.size(), cut.out), 0) << "output so far is kept";
}

// The source uses a global array, a parameter, loop labels and a string, so symbols, label numbers
// or pool contents left over from the first run would change the second output.
TEST_F(DriverTest, RunsRepeatInOneProcess) {
  const std::string src = write_file("r.c",
                                     "int t[3];\nf(a) int a; { while (a) a = a - 1; return a; }\n"
                                     "main() { f(3); puts(\"s\"); }\n");
  const Outcome first = run_mivo({src});
  const Outcome second = run_mivo({src});
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(second.out, first.out);
  EXPECT_EQ(second.err, first.err);
}

TEST_F(DriverTest, EmptyInputGivesHeaderAndTrailer) {
  const std::string src = write_file("empty.c", "");
  const Outcome r = run_mivo({src});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, kBanner);
  // Must be fatal: with fewer than 5 characters the unsigned size() - 5 below would wrap around
  // and substr would throw.
  ASSERT_GE(r.out.size(), 5u);
  EXPECT_EQ(r.out.substr(r.out.size() - 5), "END\r\n");
  const Outcome from_stdin = run_mivo({});
  EXPECT_EQ(from_stdin.out, r.out);
}

}  // namespace
}  // namespace mivo::driver
