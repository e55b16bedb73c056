/* Closing a stream. Its buffer is given back here, not in fdinit.c, so that
   a program that closes no stream does not carry free. */

#include "libio.h"

/* Gives the handle's buffer back and closes the stream's entry. */
_dropbuf(fd) int fd;
{
  free(_hbuf[fd]);
  _hbuf[fd] = 0;
  _hmode[fd] = 0;
  _hunget[fd] = 0;
}

/* Writes out and closes the stream; 0, or EOF when a write or the close
   failed. */
fclose(fd) int fd;
{
  int r;
  if (fd < 0 || fd >= NHANDLE) return EOF;
  r = fflush(fd);
  _dropbuf(fd);
  if (close(fd)) r = EOF;
  return r;
}
