// Helpers shared by the unit tests: the whole compiler run in-process on a
// text with both output streams captured, the status of a run's end, and
// counting the places where a text occurs.
#pragma once

#include <string>
#include <vector>

#include "driver/driver.h"
#include "platform/platform.h"

namespace mivo::test {

inline const std::string kBanner =
    "Tervic, Version 2.2, Revision Level 117\n"
    "Copyright (c) 2026 The mivo authors\n"
    "\n";

struct Outcome {
  int status;
  std::string out;  // the assembly text, CR LF line ends
  std::string err;  // banner, diagnostics and exit line
};

// Runs the compiler on the words (the program's name is added) with the text
// as standard input. The tables keep what the run left in them until the
// next run.
inline Outcome run_mivo(const std::vector<std::string>& words, const std::string& input = "") {
  std::vector<const char*> argv = {"mivo"};
  for (const std::string& w : words) argv.push_back(w.c_str());
  argv.push_back(nullptr);
  Outcome r{};
  platform::set_stdout_sink(&r.out);
  platform::set_stderr_sink(&r.err);
  platform::set_stdin_source(input.data(), input.size());
  r.status = driver::run(static_cast<int>(argv.size()) - 1, argv.data());
  platform::set_stdin_source(nullptr, 0);
  platform::set_stdout_sink(nullptr);
  platform::set_stderr_sink(nullptr);
  return r;
}

// The text compiled from standard input without the optimizer.
inline Outcome compile_unoptimized(const std::string& source) {
  return run_mivo({"-no"}, source);
}

// Status of the run end that body() causes, or -1 when it returns normally.
template <typename F>
int run_end_status(F body) {
  try {
    body();
  } catch (const platform::RunEnd& end) {
    return end.status;
  }
  return -1;
}

inline int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace mivo::test
