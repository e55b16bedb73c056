// ticksub: standard input to standard output with ';' turned into '\''.
// Exit status 0 after a complete copy, 1 after a read or write error or a
// stop by SIGINT, SIGTERM or SIGHUP.
#include <unistd.h>

#include "filter/copy.h"

int main() {
  mivo::filter::handle_signals();
  const int status = mivo::filter::copy(STDIN_FILENO, STDOUT_FILENO);
  // close reports errors that a write may have left pending.
  if (::close(STDOUT_FILENO) != 0) return 1;
  return status;
}
