// The ticksub copy loop: ';' becomes '\'', everything else passes unchanged.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "filter/copy.h"

namespace {

// A temporary file holding the bytes, positioned at its start.
int file_with(const std::string& bytes) {
  FILE* f = std::tmpfile();
  if (f == nullptr) return -1;
  const int fd = ::dup(::fileno(f));
  std::fclose(f);
  if (!bytes.empty() &&
      ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    ::close(fd);
    return -1;
  }
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

std::string contents(int fd) {
  std::string s;
  ::lseek(fd, 0, SEEK_SET);
  char buf[4096];
  ssize_t n = 0;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
  return s;
}

// Runs the copy from a file holding input to a fresh file; gives the status.
int filter(const std::string& input, std::string& output) {
  const int in = file_with(input);
  const int out = file_with("");
  EXPECT_GE(in, 0);
  EXPECT_GE(out, 0);
  const int status = mivo::filter::copy(in, out);
  output = contents(out);
  ::close(in);
  ::close(out);
  return status;
}

std::string all_bytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
  return s;
}

TEST(TicksubTest, CopiesWithSemicolonsTurnedIntoApostrophes) {
  std::string every = all_bytes();
  std::string every_out = every;
  every_out[';'] = '\'';
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {"a;b;;\n", "a'b''\n"},
      {"a;b;;\r\n", "a'b''\r\n"},
      {"it's 'quoted'\n", "it's 'quoted'\n"},
      {";", "'"},
      {std::string("x\0;\x1a;y", 6), std::string("x\0'\x1a'y", 6)},
      {every, every_out},
      {"no newline at the end;", "no newline at the end'"},
  };
  for (const auto& c : cases) {
    std::string got;
    EXPECT_EQ(filter(c.in, got), 0);
    EXPECT_EQ(got, c.out);
  }
}

TEST(TicksubTest, InputLongerThanOneChunk) {
  std::string in;
  for (int i = 0; i < 300000; ++i) in += (i % 7 == 0) ? ';' : static_cast<char>('a' + i % 26);
  std::string expected = in;
  for (char& c : expected) {
    if (c == ';') c = '\'';
  }
  std::string got;
  EXPECT_EQ(filter(in, got), 0);
  EXPECT_EQ(got.size(), in.size());
  EXPECT_TRUE(got == expected);
}

// What a child process did: its exit status and its peak resident size.
struct ChildRun {
  int status;
  long max_rss_kib;
};

// Starts body in a child process of its own, so that its peak memory is
// measured apart from the tests that ran before in this process.
template <typename Body>
pid_t start_child(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  return pid;
}

ChildRun finish_child(pid_t pid) {
  int status = -1;
  rusage usage{};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return {-1, 0};
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

TEST(TicksubTest, FiftyMegabytesStreamThroughPipesInConstantMemory) {
  constexpr long kTotal = 50L * 1024 * 1024;
  // A child starts as a copy of this process: one that does nothing gives
  // the size that the copying child starts from.
  const ChildRun idle = finish_child(start_child([] { return 0; }));
  ASSERT_EQ(idle.status, 0);
  int to_filter[2];
  int from_filter[2];
  ASSERT_EQ(::pipe(to_filter), 0);
  ASSERT_EQ(::pipe(from_filter), 0);
  const pid_t child = start_child([&] {
    ::close(to_filter[1]);
    ::close(from_filter[0]);
    return mivo::filter::copy(to_filter[0], from_filter[1]);
  });
  ASSERT_GT(child, 0);
  ::close(to_filter[0]);
  ::close(from_filter[1]);
  std::thread writer([&] {
    char block[8192];
    for (std::size_t i = 0; i < sizeof block; ++i) block[i] = (i % 5 == 0) ? ';' : 'x';
    for (long sent = 0; sent < kTotal; sent += static_cast<long>(sizeof block)) {
      const char* p = block;
      std::size_t left = sizeof block;
      while (left > 0) {
        const ssize_t n = ::write(to_filter[1], p, left);
        if (n <= 0) break;
        p += n;
        left -= static_cast<std::size_t>(n);
      }
    }
    ::close(to_filter[1]);
  });
  long received = 0;
  long apostrophes = 0;
  long other = 0;
  char buf[16384];
  ssize_t n = 0;
  while ((n = ::read(from_filter[0], buf, sizeof buf)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == '\'') {
        ++apostrophes;
      } else if (buf[i] != 'x') {
        ++other;
      }
    }
    received += n;
  }
  writer.join();
  ::close(from_filter[0]);
  const ChildRun copy = finish_child(child);
  EXPECT_EQ(copy.status, 0);
  EXPECT_EQ(received, kTotal);
  EXPECT_EQ(apostrophes, kTotal / 8192 * (8192 / 5 + 1));
  EXPECT_EQ(other, 0);
  // Far below the 50 MB that passed.
  EXPECT_LT(copy.max_rss_kib - idle.max_rss_kib, 16 * 1024);
}

TEST(TicksubTest, WriteErrorGivesStatus1) {
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  const int in = file_with("a;b\n");
  EXPECT_EQ(mivo::filter::copy(in, full), 1);
  ::close(in);
  ::close(full);
}

TEST(TicksubTest, ClosedPipeGivesStatus1) {
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  ::close(p[0]);
  const int in = file_with("data;\n");
  // Without this the write would raise SIGPIPE; ticksub's entry ignores it too.
  void (*old)(int) = ::signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(mivo::filter::copy(in, p[1]), 1);
  ::signal(SIGPIPE, old);
  ::close(in);
  ::close(p[1]);
}

TEST(TicksubTest, ReadErrorGivesStatus1) {
  const int dir = ::open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dir, 0);
  const int out = file_with("");
  EXPECT_EQ(mivo::filter::copy(dir, out), 1);  // read() of a directory fails
  EXPECT_EQ(contents(out), "");
  ::close(dir);
  ::close(out);
}

}  // namespace
