/* Writing out what the streams hold. */

#include "libio.h"

/* Sends the bytes written to the stream and not sent yet (an append stream
   writes them at the end of the file); 0, or EOF after a write error. Bytes
   read and not yet taken stay. */
fflush(fd) int fd;
{
  int n;
  if (fd < 0 || fd >= NHANDLE || (_hmode[fd] & MWRITE) == 0 || _hcnt[fd]) return 0;
  n = _hpos[fd];
  _hpos[fd] = 0;
  if (n == 0) return 0;
  if (_hmode[fd] & MAPPEND) _hwpos(fd);
  if (write(fd, _hbuf[fd], n) != n) {
    _hmode[fd] = _hmode[fd] | MERR;
    return EOF;
  }
  return 0;
}

/* Flushes every stream open for writing; the start-up calls it after main
   returns, exit before it ends the program. */
flushall()
{
  int fd;
  for (fd = 0; fd < NHANDLE; fd++) fflush(fd);
}
