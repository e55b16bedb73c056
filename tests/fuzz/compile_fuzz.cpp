// Fuzz target: compiles arbitrary bytes as the program on standard input,
// once with and once without the optimizer, the output going to memory. The
// compiler is reset by every run and every fatal end returns through run().
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "driver/driver.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::string sink;
  static const char* const plain[] = {"mivo"};
  static const char* const unoptimized[] = {"mivo", "-no"};
  for (int pass = 0; pass < 2; ++pass) {
    sink.clear();
    mivo::platform::set_stdin_source(reinterpret_cast<const char*>(data), size);
    mivo::platform::set_stdout_sink(&sink);
    mivo::platform::set_quiet_stderr(true);
    const int status = pass == 0 ? mivo::driver::run(1, plain) : mivo::driver::run(2, unoptimized);
    // A run ends with one of the compiler's own statuses, nothing else.
    if (status != 0 && status != 1 && status != 2 && status != 7) std::abort();
  }
  return 0;
}
