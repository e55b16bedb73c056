// Fuzz target: compiles arbitrary bytes as the program on standard input,
// once with and once without the optimizer, the output going to memory. The
// compiler is reset by every run and every fatal end returns through run().
// Each form is compiled twice: a run that leaves state behind for the next
// one shows up as two different outputs (or diagnostics) for the same input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "driver/driver.h"
#include "platform/platform.h"

namespace {

// What one compilation wrote on its two streams.
struct Written {
  std::string out;
  std::string err;
};

// One compilation of the bytes into the sinks; returns the exit status.
int compile_once(const std::uint8_t* data, std::size_t size, bool optimize, Written& sink) {
  static const char* const plain[] = {"mivo"};
  static const char* const unoptimized[] = {"mivo", "-no"};
  sink.out.clear();
  sink.err.clear();
  mivo::platform::set_stdin_source(reinterpret_cast<const char*>(data), size);
  mivo::platform::set_stdout_sink(&sink.out);
  mivo::platform::set_stderr_sink(&sink.err);
  // With a sink in place the output is never taken for the console.
  if (mivo::platform::stdout_is_console()) std::abort();
  return optimize ? mivo::driver::run(1, plain) : mivo::driver::run(2, unoptimized);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Written first;
  static Written second;
  for (int pass = 0; pass < 2; ++pass) {
    const bool optimize = pass == 0;
    const int status = compile_once(data, size, optimize, first);
    // A run ends with one of the compiler's own statuses, nothing else.
    if (status != 0 && status != 1 && status != 2 && status != 7) std::abort();
    if (compile_once(data, size, optimize, second) != status || second.out != first.out ||
        second.err != first.err) {
      std::abort();
    }
  }
  mivo::platform::set_stdout_sink(nullptr);
  mivo::platform::set_stderr_sink(nullptr);
  mivo::platform::set_stdin_source(nullptr, 0);
  return 0;
}
