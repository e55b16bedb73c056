// Fuzz target: the compiler on named files. The input is cut at every line
// "%%" into up to eight files written to a scratch directory: the first two
// are the inputs a.c and b.c named on the command line, the others the
// include files h0 to h5 (the dictionary offers "#include h0" and the like,
// a file may include itself, and "d" is a directory). The two inputs are
// compiled as one program, once plainly and once without the optimizer and
// with the listing sent into the output; each form twice, and the two runs
// must agree in everything they wrote. The target makes the scratch
// directory its working directory: give it corpus and input paths that are
// absolute.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "driver/driver.h"
#include "platform/platform.h"

namespace {

constexpr std::array<const char*, 8> kNames = {"a.c", "b.c", "h0", "h1", "h2", "h3", "h4", "h5"};
constexpr std::string_view kCut = "%%\n";

std::string scratch;

void remove_scratch() {
  std::error_code ignored;
  if (!scratch.empty()) std::filesystem::remove_all(scratch, ignored);
}

// The scratch directory, made the working directory once per process.
void enter_scratch() {
  if (!scratch.empty()) return;
  char pattern[] = "/tmp/mvfzXXXXXX";
  if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) std::abort();
  scratch = pattern;
  std::atexit(remove_scratch);
  std::filesystem::create_directory("d");
}

// Writes the pieces of the input as the files; files without a piece are
// removed, so that nothing of an earlier input is left to be read.
void write_files(std::string_view data) {
  std::size_t file = 0;
  std::size_t start = 0;
  while (file < kNames.size()) {
    std::size_t end = data.size();
    std::size_t next = data.size();
    // A cut is "%%\n" at the start of the data or after a newline.
    for (std::size_t at = start; (at = data.find(kCut, at)) != std::string_view::npos; ++at) {
      if (at == 0 || data[at - 1] == '\n') {
        end = at;
        next = at + kCut.size();
        break;
      }
    }
    std::ofstream(kNames[file], std::ios::binary | std::ios::trunc)
        .write(data.data() + start, static_cast<std::streamsize>(end - start));
    ++file;
    if (next >= data.size()) break;
    start = next;
  }
  for (; file < kNames.size(); ++file) ::unlink(kNames[file]);
}

struct Written {
  int status;
  std::string out;
  std::string err;
};

void compile(bool plain, Written& w) {
  static const char* const plain_words[] = {"mivo", "a.c", "b.c"};
  static const char* const other_words[] = {"mivo", "a.c", "-no", "-l1", "b.c"};
  w.out.clear();
  w.err.clear();
  mivo::platform::set_stdin_source("", 0);
  mivo::platform::set_stdout_sink(&w.out);
  mivo::platform::set_stderr_sink(&w.err);
  if (mivo::platform::stdout_is_console()) std::abort();
  w.status = plain ? mivo::driver::run(3, plain_words) : mivo::driver::run(5, other_words);
  if (w.status != 0 && w.status != 1 && w.status != 2 && w.status != 7) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  enter_scratch();
  write_files(std::string_view(reinterpret_cast<const char*>(data), size));
  static Written first;
  static Written second;
  for (const bool plain : {true, false}) {
    compile(plain, first);
    compile(plain, second);
    if (first.status != second.status || first.out != second.out || first.err != second.err) {
      std::abort();
    }
  }
  mivo::platform::set_stdout_sink(nullptr);
  mivo::platform::set_stderr_sink(nullptr);
  mivo::platform::set_stdin_source(nullptr, 0);
  return 0;
}
