/* Character input. */

#include "libio.h"

/* The next byte of the stream, before any text-mode change; EOF at the end
   of the file or after a read error. */
_getbyte(fd) int fd;
{
  char *b;
  char one[1];
  int n;
  b = _hbuf[fd];
  if (_hmode[fd] & MEOF) return EOF;
  if (b == 0) {
    n = read(fd, one, 1);
    if (n != 1) {
      _hmode[fd] = _hmode[fd] | (n ? MERR | MEOF : MEOF);
      return EOF;
    }
    return one[0] & 255;
  }
  if (_hpos[fd] >= _hcnt[fd]) {
    if (_hcnt[fd] == 0 && _hpos[fd]) fflush(fd);
    _hpos[fd] = 0;
    n = read(fd, b, BUFSIZE);
    _hcnt[fd] = n;
    if (n <= 0) {
      _hcnt[fd] = 0;
      _hmode[fd] = _hmode[fd] | (n ? MERR | MEOF : MEOF);
      return EOF;
    }
  }
  return b[_hpos[fd]++] & 255;
}

/* The next character of the stream (the one ungetc pushed back first), or
   EOF. Reading the standard input first writes out what the standard output
   holds. */
fgetc(fd) int fd;
{
  int mode;
  int c;
  mode = _fdinit(fd);
  if ((mode & MREAD) == 0) return EOF;
  if (_hunget[fd]) {
    c = _hunget[fd] - 1;
    _hunget[fd] = 0;
    return c;
  }
  if (fd == 0) fflush(1);
  while (1) {
    c = _getbyte(fd);
    if ((mode & MTEXT) == 0 || c != 13) break;
  }
  if (c == 26 && (mode & MTEXT)) {
    _hmode[fd] = _hmode[fd] | MEOF;
    return EOF;
  }
  return c;
}

/* fgetc(fd). */
getc(fd) int fd;
{
  return fgetc(fd);
}

/* fgetc(stdin): the next character of the standard input, or EOF. */
getchar()
{
  return fgetc(0);
}
