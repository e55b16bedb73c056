/* The end-of-file and error indicators. */

#include "libio.h"

/* Whether a read has met the end of the stream. */
feof(fd) int fd;
{
  return (_fdinit(fd) & MEOF) != 0;
}

/* Whether a read or write of the stream has failed. */
ferror(fd) int fd;
{
  return (_fdinit(fd) & MERR) != 0;
}

/* Clears both indicators. */
clearerr(fd) int fd;
{
  if (_fdinit(fd)) _hmode[fd] = _hmode[fd] & ~(MEOF | MERR);
}
