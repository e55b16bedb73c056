// ticksub: standard input to standard output with ';' turned into '\''.
// Exit status 0 after a complete copy, 1 after a read or write error.
#include <signal.h>
#include <unistd.h>

#include "filter/copy.h"

int main() {
  // A closed pipe downstream is a write error (status 1), not a signal.
  ::signal(SIGPIPE, SIG_IGN);
  const int status = ticksub_copy(STDIN_FILENO, STDOUT_FILENO);
  // close reports errors that a write may have left pending.
  if (::close(STDOUT_FILENO) != 0) return 1;
  return status;
}
