// Fuzz target: the filter's copy loop on arbitrary bytes. The output must be
// the input with every ';' turned into '\'' and nothing else changed.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "filter/copy.h"

namespace {

int memory_file(const char* name) {
  const int fd = memfd_create(name, 0);
  if (fd < 0) std::abort();
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int in = memory_file("in");
  const int out = memory_file("out");
  if (write(in, data, size) != static_cast<ssize_t>(size)) std::abort();
  lseek(in, 0, SEEK_SET);
  if (mivo::filter::copy(in, out) != 0) std::abort();

  std::vector<std::uint8_t> copied(size + 1);
  lseek(out, 0, SEEK_SET);
  const ssize_t got = read(out, copied.data(), copied.size());
  if (got != static_cast<ssize_t>(size)) std::abort();
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t want = data[i] == ';' ? '\'' : data[i];
    if (copied[i] != want) std::abort();
  }
  close(in);
  close(out);
  return 0;
}
