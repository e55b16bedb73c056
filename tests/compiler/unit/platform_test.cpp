// The OS layer: handles, DOS text reading, CR LF output and the test hooks.
#include "platform/platform.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/compiler/unit/pipe_support.h"
#include "tests/compiler/unit/test_support.h"

namespace mivo::platform {
namespace {

// A scratch directory removed with its files after each test.
class PlatformTest : public ::testing::Test {
 protected:
  // If the scratch directory could not be made, the ASSERT ends SetUp and GoogleTest skips the
  // test body, so no test runs with an empty dir_.
  void SetUp() override {
    ASSERT_TRUE(scratch_.ok());
    dir_ = scratch_.path();
    reset();
  }
  // reset() keeps the stdout sink and the stdin source, as tests below rely on, so the hooks are
  // taken out one by one. Sinks and sources point into locals of the test body, which are gone by
  // now; one left in place would dangle into the next test.
  void TearDown() override {
    reset();
    set_stdout_sink(nullptr);
    set_stdin_source(nullptr, 0);
    set_quiet_stderr(false);
    set_console_source(nullptr, 0);
    set_stderr_sink(nullptr);
  }
  std::string path(const std::string& name) { return scratch_.file(name); }
  std::string write_file(const std::string& name, const std::string& bytes) {
    return scratch_.write(name, bytes);
  }
  static std::string read_file(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Every line of the handle as read_text_line delivers it, max chars at a time.
  static std::vector<std::string> read_lines(int handle, int max) {
    std::vector<std::string> lines;
    // One char larger than max: the '#' in the last place must survive each read, which also
    // catches a terminating NUL stored behind a full piece.
    std::vector<char> buf(static_cast<std::size_t>(max) + 1, '#');
    // Only a count of 0 or less ends the loop. A piece without a newline does not, since it may be
    // the front of a longer line.
    for (int n; (n = read_text_line(handle, buf.data(), max)) > 0;) {
      EXPECT_LE(n, max);
      EXPECT_EQ(buf[static_cast<std::size_t>(max)], '#') << "wrote past max";
      lines.emplace_back(buf.data(), static_cast<std::size_t>(n));
    }
    return lines;
  }
  test::ScratchDir scratch_;
  std::string dir_;
};

// One input and the pieces expected from it. The input is a std::string because it may hold NUL
// bytes.
struct TextCase {
  const char* what;
  std::string bytes;
  int max;
  std::vector<std::string> lines;
};

TEST_F(PlatformTest, ReadsDosText) {
  // With max 3, "abcdefg\n" comes as "abc", "def", "g\n", while "ab\r\n" still fits in one piece
  // because the pair is stored as a single newline. Literals are split after \x1A where a hex
  // digit follows, or the escape would swallow it; inputs with NULs give their length, or they
  // would be cut at the first one.
  const std::vector<TextCase> cases = {
      {"CR LF becomes one newline", "ab\r\ncd\r\n", 126, {"ab\n", "cd\n"}},
      {"plain LF", "ab\ncd\n", 126, {"ab\n", "cd\n"}},
      {"lone CR stays", "a\rb\r\n", 126, {"a\rb\n"}},
      {"CR at end of file stays", "ab\r", 126, {"ab\r"}},
      {"CR CR LF", "a\r\r\n", 126, {"a\r\n"}},
      {"Ctrl-Z ends the file",
       "ab\ncd\x1A"
       "ef\ngh\n",
       126,
       {"ab\n", "cd"}},
      {"Ctrl-Z after CR", "a\r\x1A\n", 126, {"a\r"}},
      {"Ctrl-Z first",
       "\x1A"
       "abc\n",
       126,
       {}},
      {"last line without newline", "ab\ncd", 126, {"ab\n", "cd"}},
      {"split at max", "abcdefg\nhi\n", 3, {"abc", "def", "g\n", "hi\n"}},
      {"CR LF counts as one char at max", "ab\r\ncd\n", 3, {"ab\n", "cd\n"}},
      {"empty file", "", 126, {}},
      {"NUL reads as a blank", std::string("a\0b\0\0\n", 6), 126, {"a b  \n"}},
      {"NULs fill a piece like other bytes", std::string(5, '\0'), 3, {"   ", "  "}},
  };
  for (const TextCase& c : cases) {
    const std::string p = write_file("in.txt", c.bytes);
    const int h = open_file(p.c_str(), OpenMode::Read);
    // 0 to 2 are the standard handles, so a file gets 3 or higher.
    ASSERT_GE(h, 3) << c.what;
    EXPECT_EQ(read_lines(h, c.max), c.lines) << c.what;
    char buf[8];
    // The end must hold on a second read: after Ctrl-Z, bytes are still left in the file and must
    // not turn up now.
    EXPECT_EQ(read_text_line(h, buf, 8), 0) << c.what << ": nothing after the end";
    close_file(h);
  }
}

// Each byte value at each place of a long line: the ordinary ones are read
// with the run, the four that end it (newline, CR, Ctrl-Z, NUL) act where
// they stand.
TEST_F(PlatformTest, EveryByteAtEveryPlaceOfALine) {
  // The line is 24 chars plus "yz\n", 27 in all and far below max 126, so only the byte under test
  // can split it. It stands at 0 to 19 and always has an 'x' after it.
  for (int b = 0; b < 256; ++b) {
    for (int at = 0; at < 20; ++at) {
      const char byte = static_cast<char>(b);
      std::string bytes(24, 'x');
      bytes[static_cast<std::size_t>(at)] = byte;
      bytes += "yz\n";
      std::vector<std::string> expected;
      const std::string before(static_cast<std::size_t>(at), 'x');
      // What follows the byte: for at = 5 there are 5 chars before it, the byte itself and 18
      // more, together 24.
      const std::string after = std::string(static_cast<std::size_t>(23 - at), 'x') + "yz\n";
      if (byte == '\n') {
        expected = {before + "\n", after};
      } else if (byte == '\x1A') {
        // With Ctrl-Z in the first place nothing precedes the end, so expected stays empty: no
        // line at all, not an empty one.
        if (at > 0) expected = {before};
      } else if (byte == '\0') {
        expected = {before + " " + after};
      } else {
        // CR lands here too: an 'x' follows it, never a newline, so it stays as it is.
        expected = {before + byte + after};
      }
      // Setting the source anew must also undo the end of input that a Ctrl-Z caused in the round
      // before.
      set_stdin_source(bytes.data(), bytes.size());
      ASSERT_EQ(read_lines(kStdin, 126), expected) << "byte " << b << " at " << at;
    }
  }
}

TEST_F(PlatformTest, ReadsLongInputAcrossBufferRefills) {
  // Lines of 100 chars with CR LF, so that some CR LF pairs straddle the
  // refills of the input buffer.
  std::string bytes;
  // 2000 lines of 102 bytes make 204000 bytes. Neighbouring lines differ in their letter, so a
  // lost or repeated line shows up in the comparison.
  for (int i = 0; i < 2000; ++i)
    bytes += std::string(100, static_cast<char>('a' + i % 26)) + "\r\n";
  const std::string p = write_file("long.txt", bytes);
  const int h = open_file(p.c_str(), OpenMode::Read);
  ASSERT_GE(h, 3);
  const std::vector<std::string> lines = read_lines(h, 126);
  // Must hold before the loop, which indexes lines up to 1999.
  ASSERT_EQ(lines.size(), 2000u);
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(lines[static_cast<std::size_t>(i)],
              std::string(100, static_cast<char>('a' + i % 26)) + "\n")
        << i;
  }
}

TEST_F(PlatformTest, CrlfHandleWritesCrLf) {
  const std::string p = path("out.asm");
  const int h = open_file(p.c_str(), OpenMode::Write);
  ASSERT_GE(h, 3);
  // Written before set_crlf, so it keeps its bare LF: the mode applies to what is written
  // afterwards, through write_string and write_char alike.
  write_string(h, "plain\n");
  set_crlf(h, true);
  write_string(h, "one\ntwo\n");
  write_char(h, 'x');
  write_char(h, '\n');
  close_file(h);
  EXPECT_EQ(read_file(p), "plain\none\r\ntwo\r\nx\r\n");
}

TEST_F(PlatformTest, StdoutSinkAndCrlf) {
  std::string sink;
  set_stdout_sink(&sink);
  write_string(kStdout, "a\n");
  set_crlf(kStdout, true);
  write_string(kStdout, "b\n");
  // Output may still be buffered, so the sink is compared only after flush, and further down after
  // close_all.
  flush(kStdout);
  EXPECT_EQ(sink, "a\nb\r\n");
  EXPECT_FALSE(stdout_is_console());
  reset();
  write_string(kStdout, "c\n");
  close_all();
  EXPECT_EQ(sink, "a\nb\r\nc\n") << "reset clears CR LF mode, keeps the sink";
}

TEST_F(PlatformTest, LargeOutputIsComplete) {
  const std::string p = path("big.asm");
  const int h = open_file(p.c_str(), OpenMode::Write);
  ASSERT_GE(h, 3);
  set_crlf(h, true);
  std::string expected;
  // Each line grows from 11 to 12 bytes, 60000 in all, so the output buffer is emptied many times,
  // and the added CRs must not get lost where it fills up.
  for (int i = 0; i < 5000; ++i) {
    write_string(h, "\tMOV AX,BX\n");
    expected += "\tMOV AX,BX\r\n";
  }
  close_file(h);
  EXPECT_EQ(read_file(p), expected);
  EXPECT_FALSE(write_failed(h));
}

TEST_F(PlatformTest, WritesToUnopenedHandlesAreIgnored) {
  // Covers negative numbers, free places in the table, its last place, the first number past it
  // and one far beyond.
  for (int h : {-5, -1, 3, 9, kMaxHandles - 1, kMaxHandles, 1000}) {
    EXPECT_FALSE(is_open(h)) << h;
    write_char(h, 'x');
    write_string(h, "text\n");
    set_crlf(h, true);
    flush(h);
    close_file(h);
    char buf[4];
    EXPECT_EQ(read_text_line(h, buf, 4), 0) << h;
  }
  // A closed handle is ignored as well.
  const std::string p = path("closed.txt");
  const int h = open_file(p.c_str(), OpenMode::Write);
  ASSERT_GE(h, 3);
  write_string(h, "kept\n");
  close_file(h);
  // h is a valid number whose file is gone. Neither this write nor the second close may reach the
  // file.
  write_string(h, "lost\n");
  close_file(h);
  EXPECT_EQ(read_file(p), "kept\n");
}

TEST_F(PlatformTest, HandlesTakeLowestFreeNumber) {
  const std::string a = write_file("a.c", "x");
  const int h3 = open_file(a.c_str(), OpenMode::Read);
  const int h4 = open_file(a.c_str(), OpenMode::Read);
  const int h5 = open_file(a.c_str(), OpenMode::Read);
  EXPECT_EQ(h3, 3);
  EXPECT_EQ(h4, 4);
  EXPECT_EQ(h5, 5);
  close_file(h4);
  EXPECT_FALSE(is_open(4));
  // The gap at 4 is filled before 6 is handed out.
  EXPECT_EQ(open_file(a.c_str(), OpenMode::Read), 4);
  int last = 5;
  for (int h; (h = open_file(a.c_str(), OpenMode::Read)) != kNoHandle;) last = h;
  EXPECT_EQ(last, kMaxHandles - 1) << "table full gives kNoHandle";
  // Closes the standard handles as well; reset opens them again, and the next file starts at 3.
  close_all();
  for (int h = 0; h < kMaxHandles; ++h) EXPECT_FALSE(is_open(h)) << h;
  reset();
  EXPECT_TRUE(is_open(kStdin));
  EXPECT_TRUE(is_open(kStdout));
  EXPECT_TRUE(is_open(kStderr));
  EXPECT_EQ(open_file(a.c_str(), OpenMode::Read), 3);
}

TEST_F(PlatformTest, OpenFailures) {
  EXPECT_EQ(open_file((dir_ + "/missing.c").c_str(), OpenMode::Read), kNoHandle);
  // POSIX lets a directory be opened for reading, so the refusal has to come from an explicit
  // check or a failing read.
  EXPECT_EQ(open_file(dir_.c_str(), OpenMode::Read), kNoHandle) << "a directory";
  EXPECT_EQ(open_file((dir_ + "/no/such/dir.asm").c_str(), OpenMode::Write), kNoHandle);
  EXPECT_EQ(open_file("", OpenMode::Read), kNoHandle);
}

// The new text is shorter than the old, so without truncation the old tail would remain behind it.
TEST_F(PlatformTest, WriteTruncates) {
  const std::string p = write_file("old.asm", "old contents that are long\n");
  const int h = open_file(p.c_str(), OpenMode::Write);
  ASSERT_GE(h, 3);
  write_string(h, "new\n");
  close_file(h);
  EXPECT_EQ(read_file(p), "new\n");
}

// Files are compared by identity, not by name or content: a.c and b.c hold the same byte and still
// differ, while another spelling and a hard link match. A missing file matches nothing.
TEST_F(PlatformTest, SameFile) {
  const std::string a = write_file("a.c", "x");
  const std::string b = write_file("b.c", "x");
  EXPECT_TRUE(same_file(a.c_str(), a.c_str()));
  EXPECT_TRUE(same_file(a.c_str(), (dir_ + "/./a.c").c_str()));
  EXPECT_FALSE(same_file(a.c_str(), b.c_str()));
  EXPECT_FALSE(same_file(a.c_str(), (dir_ + "/none.c").c_str()));
  const std::string link = path("link.c");
  ASSERT_EQ(::link(a.c_str(), link.c_str()), 0);
  EXPECT_TRUE(same_file(a.c_str(), link.c_str())) << "hard link";

  const int ha = open_file(a.c_str(), OpenMode::Read);
  const int hl = open_file(link.c_str(), OpenMode::Write);
  const int hb = open_file(b.c_str(), OpenMode::Read);
  EXPECT_TRUE(same_open_file(ha, hl));
  EXPECT_FALSE(same_open_file(ha, hb));
  EXPECT_FALSE(same_open_file(ha, kNoHandle));
}

TEST_F(PlatformTest, WriteFailureIsRecorded) {
  // Opening /dev/full succeeds, but writing to it fails with "no space left". As output is
  // buffered, the failure is certain to show only after the flush.
  const int h = open_file("/dev/full", OpenMode::Write);
  if (h == kNoHandle) GTEST_SKIP() << "no /dev/full";
  EXPECT_FALSE(write_failed(h));
  write_string(h, "text\n");
  flush(h);
  EXPECT_TRUE(write_failed(h));
  write_string(h, "more\n");  // still harmless
  close_file(h);
  // The failure belongs to its handle and does not spread to stdout.
  EXPECT_FALSE(write_failed(kStdout));
}

TEST_F(PlatformTest, StdinSourceReadsAsText) {
  const std::string data = "int x;\r\nmain(){}\x1Atrailing";
  set_stdin_source(data.data(), data.size());
  reset();  // a run resets the layer after the test has set the source
  EXPECT_EQ(read_lines(kStdin, 126), (std::vector<std::string>{"int x;\n", "main(){}"}));
}

TEST_F(PlatformTest, InterruptDuringPauseEndsRun) {
  // The Enter is there to be read, so a pause that ignored the pending interrupt would return
  // normally instead of ending the run with status 2.
  const std::string typed = "\n";
  set_console_source(typed.data(), typed.size());
  install_interrupt_handler();
  ASSERT_EQ(raise(SIGINT), 0);
  EXPECT_TRUE(interrupt_pending());
  EXPECT_EQ(test::run_end_status(pause_for_enter), 2) << "pause returned with Ctrl-C pending";
  reset();
  EXPECT_FALSE(interrupt_pending());
}

TEST_F(PlatformTest, InterruptPendingEndsBlockingRead) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The read end as a file name, so that it opens as an ordinary handle.
  const std::string name = "/dev/fd/" + std::to_string(fds[0]);
  const int h = open_file(name.c_str(), OpenMode::Read);
  ASSERT_GE(h, 3);
  install_interrupt_handler();
  // The signal comes before the read. The pipe is empty and its write end stays open, so a read
  // that did not look for the pending interrupt first would wait forever.
  ASSERT_EQ(raise(SIGINT), 0);
  char buf[8];
  EXPECT_EQ(test::run_end_status([&] { (void)read_text_line(h, buf, 8); }), 2)
      << "read returned with Ctrl-C pending";
  close(fds[0]);
  close(fds[1]);
  clear_interrupt();
  EXPECT_FALSE(interrupt_pending());
}

TEST_F(PlatformTest, InterruptEndsWriteBlockedOnAFullPipe) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::size_t held = test::fill_pipe(fds[1]);
  // Opened again by name, the write end blocks like a redirected output.
  const std::string name = "/dev/fd/" + std::to_string(fds[1]);
  const int h = open_file(name.c_str(), OpenMode::Write);
  ASSERT_GE(h, 3);
  install_interrupt_handler();
  // Ctrl-C while the write waits; a second later the reader catches up, so
  // that a write that only retries finishes instead of hanging the test.
  const pthread_t writer = pthread_self();
  // The thread uses fds, held and writer by reference, so it must be joined before they go away.
  // The checks up to the join are EXPECTs, since an early return would destroy a joinable thread
  // and terminate the program.
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Sent to the writing thread itself; a signal to the whole process could be handled by the
    // reader thread and leave the write blocked.
    pthread_kill(writer, SIGINT);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // Reads no more than held bytes: the write end is still open, so a further read on the emptied
    // pipe would block.
    test::drain_pipe(fds[0], held);
  });
  write_string(h, std::string(9000, 'x').c_str());  // more than one buffer
  EXPECT_TRUE(write_failed(h)) << "the interrupted write is given up";
  EXPECT_TRUE(interrupt_pending());
  // Only after the join may fds[0] be closed, as the reader still drains it.
  reader.join();
  close_file(h);
  close(fds[0]);
  close(fds[1]);
  clear_interrupt();
}

}  // namespace
}  // namespace mivo::platform
