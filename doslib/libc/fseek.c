/* Positions in a stream. Positions are byte offsets in the file (a text
   stream counts each CR); only the first 64 KiB of a file can be reached,
   and a position is an unsigned int. */

#include "libio.h"

/* Moves the stream to off bytes from the start (how 0, SEEK_SET; off taken
   as unsigned), from the current position (1, SEEK_CUR) or from the end (2,
   SEEK_END; off signed for both); writes out what the stream holds first and
   forgets a pushed-back character and the end of file. 0, or -1. */
fseek(fd, off, how) int fd; int off; int how;
{
  int mode;
  mode = _fdinit(fd);
  if (mode == 0) return -1;
  if (fflush(fd)) return -1;
  if (how == 1) off = off - (_hcnt[fd] - _hpos[fd]) - (_hunget[fd] != 0);
  _hcnt[fd] = 0;
  _hpos[fd] = 0;
  _hunget[fd] = 0;
  _hmode[fd] = mode & ~MEOF;
  if (lseek(fd, off, how) == -1) return -1;
  return 0;
}

/* The current position of the stream, or -1 (which is also the position
   65535). The bytes an append stream holds go to the end of the file, so
   they count from there. */
ftell(fd) int fd;
{
  unsigned pos;
  int mode;
  mode = _fdinit(fd);
  if (mode == 0) return -1;
  if ((mode & MAPPEND) && _hcnt[fd] == 0 && _hpos[fd]) pos = lseek(fd, 0, 2);
  else pos = lseek(fd, 0, 1);
  if (pos == -1) return -1;
  if (_hcnt[fd]) pos = pos - (_hcnt[fd] - _hpos[fd]);
  else pos = pos + _hpos[fd];
  if (_hunget[fd]) pos--;
  return pos;
}

/* Back to the start of the stream; clears its error and end indicators. */
rewind(fd) int fd;
{
  fseek(fd, 0, 0);
  if (_fdinit(fd)) _hmode[fd] = _hmode[fd] & ~MERR;
}
