/* Pushing a character back. */

#include "libio.h"

/* Pushes c back into the stream: the next read gives it. One character of
   push-back per stream; a second ungetc replaces the first. Gives c as an
   unsigned char, or EOF when c is EOF or fd is no stream open for reading. */
ungetc(c, fd) int c; int fd;
{
  if (c == EOF || (_fdinit(fd) & MREAD) == 0) return EOF;
  c = c & 255;
  _hunget[fd] = c + 1;
  _hmode[fd] = _hmode[fd] & ~MEOF;
  return c;
}
