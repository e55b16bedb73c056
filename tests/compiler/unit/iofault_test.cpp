// The compiler against failing files and a hostile environment: an output
// that cannot be written (a full device, a reader that has gone away, a
// file-size limit), inputs that are directories or cannot be read, include
// files that cannot be opened or that the output goes to, FIFOs that wait
// for their other side, NUL bytes, and the signals that stop a run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "driver/driver.h"
#include "platform/platform.h"
#include "tests/compiler/unit/pipe_support.h"
#include "tests/compiler/unit/test_support.h"

namespace mivo::driver {
namespace {

using test::kBanner;
using test::Outcome;  // out is filled only when standard output goes to the sink

// A small program whose output fits in one buffer, and a long one whose
// output fills many; the long one ends in an error that is shown only when
// the compiler gets that far.
const std::string kSmall = "int x;\nmain() { x = 5; puts(\"hi\"); }\n";

std::string long_program() {
  std::string text;
  for (int i = 0; i < 400; ++i) {
    const std::string n = std::to_string(i);
    text += "f" + n + "(a) int a; { return a + " + n + "; }\n";
  }
  return text + "int 5;\n";
}

class IoFaultTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch_.enter()); }
  // Files are named relative to the scratch directory, the working directory.
  void write_file(const std::string& name, const std::string& text) { scratch_.write(name, text); }
  // Runs the compiler with standard error captured. With stdout_fd at -1
  // standard output goes to the sink; otherwise that descriptor stands in
  // for the process's standard output during the run. The same for
  // standard input: the text, or stdin_fd when that is not -1.
  static Outcome run_mivo(const std::vector<std::string>& args, int stdout_fd = -1,
                          const std::string& input = "", int stdin_fd = -1) {
    std::vector<const char*> argv = {"mivo"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    Outcome r{};
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int saved_in = ::dup(STDIN_FILENO);
    if (stdout_fd >= 0) {
      ::dup2(stdout_fd, STDOUT_FILENO);
    } else {
      platform::set_stdout_sink(&r.out);
    }
    platform::set_stderr_sink(&r.err);
    if (stdin_fd >= 0) {
      ::dup2(stdin_fd, STDIN_FILENO);
    } else {
      platform::set_stdin_source(input.data(), input.size());
    }
    r.status = run(static_cast<int>(argv.size()), argv.data());
    platform::set_stdout_sink(nullptr);
    platform::set_stderr_sink(nullptr);
    platform::set_stdin_source(nullptr, 0);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::dup2(saved_in, STDIN_FILENO);
    ::close(saved_in);
    return r;
  }
  test::ScratchDir scratch_;
};

TEST_F(IoFaultTest, FullDeviceOnStandardOutputIsAWriteError) {
  const int full = ::open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  write_file("small.c", kSmall);
  write_file("long.c", long_program());
  // The small output fails when it is flushed at the close, the long one as
  // soon as its first buffer is written: the error at its end is never met.
  for (const char* name : {"small.c", "long.c"}) {
    const Outcome r = run_mivo({name}, full);
    EXPECT_EQ(r.status, 7) << name;
    EXPECT_EQ(r.err, kBanner + "write error on standard output\nExit Code: 7\n") << name;
  }
  ::close(full);
}

TEST_F(IoFaultTest, ClosedPipeIsAWriteErrorNotASignal) {
  write_file("long.c", long_program());
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);  // nobody will read
  // Whatever the process had arranged, a run does not die of the signal.
  struct sigaction old {};
  struct sigaction deflt {};
  deflt.sa_handler = SIG_DFL;
  ::sigaction(SIGPIPE, &deflt, &old);
  const Outcome r = run_mivo({"long.c"}, ends[1]);
  ::sigaction(SIGPIPE, &old, nullptr);
  ::close(ends[1]);
  EXPECT_EQ(r.status, 7);
  EXPECT_EQ(r.err, kBanner + "write error on standard output\nExit Code: 7\n");
}

TEST_F(IoFaultTest, StopSignalWhileTheOutputPipeIsFullStops) {
  write_file("long.c", long_program());
  // Ctrl-C, a termination request and a hang-up of the terminal all stop
  // the run the same way.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // The pipe is full before the run starts, so the first flush waits for a
    // reader; the signal comes while it waits. The reader catches up a second
    // later, so that a run that only waits would still end.
    const std::size_t held = test::fill_pipe(ends[1]);
    const std::string name = "/dev/fd/" + std::to_string(ends[1]);
    const int blocking = ::open(name.c_str(), O_WRONLY);
    ASSERT_GE(blocking, 0);
    const pthread_t compiler = pthread_self();
    std::thread user([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      pthread_kill(compiler, signal);
      std::this_thread::sleep_for(std::chrono::seconds(1));
      test::drain_pipe(ends[0], held);
    });
    const Outcome r = run_mivo({"long.c"}, blocking);
    user.join();
    ::close(blocking);
    ::close(ends[0]);
    ::close(ends[1]);
    EXPECT_EQ(r.status, 2) << signal;
    EXPECT_EQ(r.err, kBanner + "Exit Code: 2\n") << signal << ": a stop, not a write error";
  }
}

// A FIFO opens only once its other side is opened too. A stop while mivo
// waits there ends the run as a stop; a second later a writer or reader
// comes, so that a run that only waits would still end.
TEST_F(IoFaultTest, CtrlCWhileAnOpenWaitsStops) {
  struct Case {
    const char* what;
    const char* fifo;
    std::vector<std::string> words;
    std::string input;
    bool at_console;
  };
  const std::vector<Case> cases = {
      {"named input", "wait.c", {"wait.c"}, "", false},
      {"include file", "wait.h", {}, "int x;\n#include wait.h\nint y;\n", false},
      {".ASM at the console", "prog.ASM", {"prog.c"}, "", true},
  };
  write_file("prog.c", kSmall);
  for (const Case& c : cases) {
    ASSERT_EQ(::mkfifo(c.fifo, 0644), 0) << c.what;
    int master = -1;
    int slave = -1;
    if (c.at_console) {
      ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    }
    const pthread_t compiler = pthread_self();
    std::thread user([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      pthread_kill(compiler, SIGINT);
      std::this_thread::sleep_for(std::chrono::seconds(1));
      const int other = ::open(c.fifo, (c.at_console ? O_RDONLY : O_WRONLY) | O_NONBLOCK);
      if (other >= 0) ::close(other);
    });
    const Outcome r = run_mivo(c.words, slave, c.input);
    user.join();
    if (c.at_console) {
      ::close(slave);
      ::close(master);
    }
    ::unlink(c.fifo);
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_EQ(r.err, kBanner + "Exit Code: 2\n") << c.what;
  }
}

TEST_F(IoFaultTest, FileSizeLimitIsAWriteError) {
  write_file("long.c", long_program());
  const int file = ::open("out.asm", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(file, 0);
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const Outcome r = run_mivo({"long.c"}, file);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::close(file);
  EXPECT_EQ(r.status, 7);
  EXPECT_EQ(r.err, kBanner + "write error on standard output\nExit Code: 7\n");
}

TEST_F(IoFaultTest, AsmFileOnAFullDeviceIsAWriteError) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  // At the console the output is prog.ASM; here that name leads to a device
  // that refuses every write, as a full disk does.
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(::symlink("/dev/full", "prog.ASM"), 0);
  write_file("prog.c", kSmall);
  const Outcome r = run_mivo({"prog.c"}, slave);
  ::close(slave);
  ::close(master);
  EXPECT_EQ(r.status, 7);
  EXPECT_EQ(r.err, kBanner + "write error on prog.ASM\nExit Code: 7\n");
}

TEST_F(IoFaultTest, WrittenOutputStillEndsWithStatus0) {
  // The same paths with a working output: the checks do not fire.
  write_file("long.c", long_program());
  const int file = ::open("out.asm", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(file, 0);
  const Outcome r = run_mivo({"long.c"}, file);
  ::close(file);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("**** "), std::string::npos) << "the error at the end was reached";
  struct stat st {};
  ASSERT_EQ(::stat("out.asm", &st), 0);
  EXPECT_GT(st.st_size, 8192) << "more than one buffer was written";
}

TEST_F(IoFaultTest, DirectoriesAreNoSourceFiles) {
  ASSERT_EQ(::mkdir("dir.c", 0755), 0);
  ASSERT_EQ(::mkdir("bare.C", 0755), 0);
  write_file("first.c", "int x;\n");
  struct Case {
    std::vector<std::string> words;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {{"dir.c"}, "dir.c"},
      {{"bare"}, "bare.C"},
      {{"first.c", "dir.c"}, "dir.c"},  // a later input: the output so far is kept
  };
  for (const Case& c : cases) {
    const Outcome r = run_mivo(c.words);
    EXPECT_EQ(r.status, 7) << c.shown;
    EXPECT_EQ(r.err, kBanner + "open error on " + c.shown + "\nExit Code: 7\n") << c.shown;
  }
}

TEST_F(IoFaultTest, UnreadableSourceIsAnOpenError) {
  if (::geteuid() == 0) GTEST_SKIP() << "running as root: a mode of 000 does not stop reading";
  write_file("locked.c", kSmall);
  ASSERT_EQ(::chmod("locked.c", 0), 0);
  const Outcome r = run_mivo({"locked.c"});
  EXPECT_EQ(r.status, 7);
  EXPECT_EQ(r.err, kBanner + "open error on locked.c\nExit Code: 7\n");
}

TEST_F(IoFaultTest, IncludeOfADirectoryOrAVanishedFileIsReported) {
  ASSERT_EQ(::mkdir("inc", 0755), 0);
  write_file("gone.h", "int lost;\n");
  ASSERT_EQ(::unlink("gone.h"), 0);
  for (const char* name : {"inc", "gone.h"}) {
    const std::string source = std::string("#include ") + name + "\nint kept;\n";
    const Outcome r = run_mivo({}, -1, source);
    EXPECT_EQ(r.status, 0) << name;
    EXPECT_NE(r.err.find("**** open failure on include file\n"), std::string::npos) << name;
    EXPECT_NE(r.out.find("_kept"), std::string::npos) << "compilation goes on after " << name;
  }
}

// The output's own file as an include would be read back as it is written:
// it is refused like a file that cannot be opened.
TEST_F(IoFaultTest, IncludeOfTheOutputFileIsRefused) {
  write_file("a.c", "int before;\n#include out.h\nint after;\n");
  const int file = ::open("out.h", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(file, 0);
  const Outcome r = run_mivo({"a.c"}, file);
  ::close(file);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("**** open failure on include file\n"), std::string::npos) << r.err;
  std::ifstream in("out.h", std::ios::binary);
  const std::string out{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(test::count_of(out, "_before DW"), 1);
  EXPECT_EQ(test::count_of(out, "_after DW"), 1);
}

// A NUL byte reads as a blank wherever it stands: it separates words, is no
// part of any token, and nothing after it on the line is lost; in a string
// constant and in an #asm block it is a blank too.
TEST_F(IoFaultTest, NulByteReadsAsABlank) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::string source;
    std::string without_nul;  // the same program with blanks for the NULs
  };
  const std::vector<Case> cases = {
      {"between declarations", "int a;\0 int b;\n"s, "int a;  int b;\n"},
      {"between words", "int\0a;\n"s, "int a;\n"},
      {"in a name", "int ab\0cd;\n"s, "int ab cd;\n"},
      {"in a string", "char *s = \"x\0y\";\n"s, "char *s = \"x y\";\n"},
      {"in an #asm block", "#asm\n mov\0ax,1\n#endasm\nint c;\n"s,
       "#asm\n mov ax,1\n#endasm\nint c;\n"},
      {"in a comment", "/* \0 */ int d;\n"s, "/*   */ int d;\n"},
  };
  for (const Case& c : cases) {
    const Outcome with_nul = run_mivo({}, -1, c.source);
    const Outcome expected = run_mivo({}, -1, c.without_nul);
    EXPECT_EQ(with_nul.status, expected.status) << c.what;
    EXPECT_EQ(with_nul.out, expected.out) << c.what;
    EXPECT_EQ(with_nul.err, expected.err) << c.what;
  }
  const Outcome both = run_mivo({}, -1, "int a;\0 int b;\n"s);
  EXPECT_EQ(both.err, kBanner) << "no diagnostic";
  EXPECT_NE(both.out.find("_a DW"), std::string::npos);
  EXPECT_NE(both.out.find("_b DW"), std::string::npos) << "the rest of the line is compiled";
}

// An endless stream of NUL bytes is no source: as a named input, as an
// include file and as standard input it ends the run as a read error after
// a bounded amount of it, instead of being read for ever as blank lines. A
// watchdog stops a run that would go on.
TEST_F(IoFaultTest, EndlessNulStreamIsAReadError) {
  if (::access("/dev/zero", R_OK) != 0) GTEST_SKIP() << "no /dev/zero";
  ASSERT_EQ(::symlink("/dev/zero", "zero.c"), 0);
  write_file("inc.c", "int before;\n#include /dev/zero\nint after;\n");
  const int zero = ::open("/dev/zero", O_RDONLY);
  ASSERT_GE(zero, 0);
  struct Case {
    std::vector<std::string> words;
    int stdin_fd;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {{"zero.c"}, -1, "zero.c"},
      {{"inc.c"}, -1, "/dev/zero"},
      {{}, zero, "standard input"},
  };
  for (const Case& c : cases) {
    bool done = false;
    std::mutex lock;
    std::condition_variable finished;
    const pthread_t compiler = pthread_self();
    std::thread watchdog([&] {
      std::unique_lock<std::mutex> hold(lock);
      if (!finished.wait_for(hold, std::chrono::seconds(10), [&] { return done; })) {
        pthread_kill(compiler, SIGINT);
      }
    });
    const Outcome r = run_mivo(c.words, -1, "", c.stdin_fd);
    {
      std::lock_guard<std::mutex> hold(lock);
      done = true;
    }
    finished.notify_one();
    watchdog.join();
    EXPECT_EQ(r.status, 7) << c.shown;
    EXPECT_EQ(r.err, kBanner + "read error on " + c.shown + "\nExit Code: 7\n") << c.shown;
    if (c.words == std::vector<std::string>{"inc.c"}) {
      EXPECT_NE(r.out.find("_before"), std::string::npos) << "the output so far stays";
    }
  }
  ::close(zero);
}

// /proc/self/mem opens, but reading at its start fails with an I/O error: a
// source or include file that breaks while it is read. The run must not end
// as a success with the program cut short.
TEST_F(IoFaultTest, ReadErrorIsReportedNotTakenForTheEnd) {
  if (::symlink("/proc/self/mem", "broken.c") != 0) GTEST_SKIP() << "no /proc/self/mem";
  const Outcome source = run_mivo({"broken.c"});
  EXPECT_EQ(source.status, 7);
  EXPECT_EQ(source.err, kBanner + "read error on broken.c\nExit Code: 7\n");

  const Outcome include = run_mivo({}, -1, "int before;\n#include broken.c\nint after;\n");
  EXPECT_EQ(include.status, 7);
  EXPECT_EQ(include.err, kBanner + "read error on broken.c\nExit Code: 7\n");
  EXPECT_NE(include.out.find("_before"), std::string::npos) << "the output so far stays";
  EXPECT_EQ(include.out.find("_after"), std::string::npos);
}

}  // namespace
}  // namespace mivo::driver
