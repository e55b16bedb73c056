// Helpers shared by the unit tests: the whole compiler run in-process on a
// text with both output streams captured, the status of a run's end, and
// counting the places where a text occurs.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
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

// A scratch directory, removed with everything in it when the object goes.
// Its path is short (/tmp/mvXXXXXX) so that include names built from it stay
// within the compiler's 29 characters. enter() makes it the working
// directory until the object goes, for tests that name files relatively
// (a word beginning with '/' is an option word).
class ScratchDir {
 public:
  ScratchDir() {
    char pattern[] = "/tmp/mvXXXXXX";
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
  }
  ~ScratchDir() {
    if (!home_.empty() && chdir(home_.c_str()) != 0) return;
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  [[nodiscard]] bool ok() const { return !path_.empty(); }
  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Writes the bytes to the named file in the directory; returns its full path.
  std::string write(const std::string& name, const std::string& bytes) const {
    const std::string full = file(name);
    std::ofstream(full, std::ios::binary) << bytes;
    return full;
  }
  [[nodiscard]] bool enter() {
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr || chdir(path_.c_str()) != 0) return false;
    home_ = here;
    return true;
  }

 private:
  std::string path_;
  std::string home_;
};

inline int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace mivo::test
