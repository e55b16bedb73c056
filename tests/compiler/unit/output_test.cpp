// The output primitives: every character of the assembly output, numbers,
// names and fixed texts, and the keyboard poll before each text.
#include "output/output.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "platform/platform.h"

namespace mivo::output {
namespace {

class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::reset();
    reset();
    platform::set_crlf(platform::kStdout, true);
    platform::set_stdout_sink(&out_);
  }
  void TearDown() override {
    platform::flush(platform::kStdout);
    platform::set_stdout_sink(nullptr);
    platform::reset();
  }
  // Everything written to the output so far, and forget it.
  std::string take() {
    platform::flush(platform::kStdout);
    std::string text;
    text.swap(out_);
    return text;
  }

  std::string out_;
};

TEST_F(OutputTest, DecimalNumbers) {
  const struct {
    std::int16_t value;
    const char* text;
  } cases[] = {{-32768, "-32768"}, {-1, "-1"},    {0, "0"},         {9, "9"},
               {10, "10"},         {100, "100"},  {10000, "10000"}, {10203, "10203"},
               {32767, "32767"},   {-205, "-205"}};
  for (const auto& c : cases) {
    print_decimal(c.value);
    EXPECT_EQ(take(), c.text) << c.value;
  }
}

// Every 16-bit value, written by pairs of digits, reads as the host's %d
// writes it.
TEST_F(OutputTest, EveryValueInDecimal) {
  for (int v = -32768; v <= 32767; ++v) {
    char digits[kDecimalChars + 1] = {};
    const std::size_t n = format_decimal(static_cast<std::int16_t>(v), digits);
    ASSERT_EQ(std::string(digits, n), std::to_string(v));
  }
}

TEST_F(OutputTest, TextsEndAtControlAndHighCharacters) {
  print_string(
      "AB\x01"
      "CD");
  EXPECT_EQ(take(), "AB");
  print_string(
      "AB\x80"
      "CD");
  EXPECT_EQ(take(), "AB");
  print_string("~\x7f!");
  EXPECT_EQ(take(), "~\x7f!");
  print_line("L");
  EXPECT_EQ(take(), "L\r\n");
  print_name("x\x02y");
  EXPECT_EQ(take(), "_x");
  put_char(':');
  put_char('\n');
  EXPECT_EQ(take(), ":\r\n");
}

TEST_F(OutputTest, InterruptStopsOutputWithStatus2) {
  platform::install_interrupt_handler();
  std::raise(SIGINT);
  ASSERT_TRUE(platform::interrupt_pending());
  int status = -1;
  try {
    print_line("never");
  } catch (const platform::RunEnd& end) {
    status = end.status;
  }
  EXPECT_EQ(status, 2);
  EXPECT_EQ(take(), "");
  // Without a pending interrupt the poll does nothing.
  poll_keyboard();
  print_line("after");
  EXPECT_EQ(take(), "after\r\n");
}

}  // namespace
}  // namespace mivo::output
