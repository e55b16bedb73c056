/* Setting up and giving back a stream's buffer. */

#include "libio.h"

/* Sets up a stream the first time it is used: the standard handles are text
   streams (0 for reading, 1 and 2 for writing). Gives the stream's mode, 0 for
   a handle that is not open as a stream. */
_fdinit(fd) int fd;
{
  if (fd < 0 || fd >= NHANDLE) return 0;
  if (_hmode[fd] == 0 && fd < 3) {
    if (fd == 0) _hmode[fd] = MREAD | MTEXT;
    else _hmode[fd] = MWRITE | MTEXT;
    _getbuf(fd);
  }
  return _hmode[fd];
}

/* Gives the handle a buffer when there is memory for one; from then on the
   start-up flushes the streams after main returns. */
_getbuf(fd) int fd;
{
  _hpos[fd] = 0;
  _hcnt[fd] = 0;
  _hunget[fd] = 0;
  _hbuf[fd] = malloc(BUFSIZE);
  exitfn = flushall;
  return _hbuf[fd] != 0;
}

/* Gives the handle's buffer back and closes the stream's entry. */
_dropbuf(fd) int fd;
{
  free(_hbuf[fd]);
  _hbuf[fd] = 0;
  _hmode[fd] = 0;
  _hunget[fd] = 0;
}
