/* Character output. */

#include "libio.h"

/* One byte into the stream, unchanged; 1, or 0 after a write error. */
_putbyte(c, fd) int c; int fd;
{
  char *b;
  char one[1];
  b = _hbuf[fd];
  if (b == 0) {
    one[0] = c;
    if (_hmode[fd] & MAPPEND) _hwpos(fd);
    if (write(fd, one, 1) == 1) return 1;
    _hmode[fd] = _hmode[fd] | MERR;
    return 0;
  }
  if (_hcnt[fd]) _hwpos(fd);
  if (_hpos[fd] >= BUFSIZE && fflush(fd)) return 0;
  b[_hpos[fd]++] = c;
  return 1;
}

/* Writes the character c (a text stream writes CR LF for "\n"); gives c as an
   unsigned char, or EOF (a stream not open for writing then has its error
   indicator set). The standard output and error are sent at each "\n". */
fputc(c, fd) int c; int fd;
{
  int mode;
  mode = _fdinit(fd);
  if ((mode & MWRITE) == 0) {
    if (mode) _hmode[fd] = mode | MERR;
    return EOF;
  }
  c = c & 255;
  if (c == '\n' && (mode & MTEXT) && !_putbyte(13, fd)) return EOF;
  if (!_putbyte(c, fd)) return EOF;
  if (c == '\n' && fd < 3 && fflush(fd)) return EOF;
  return c;
}

/* fputc(c, fd). */
putc(c, fd) int c; int fd;
{
  return fputc(c, fd);
}

/* fputc(c, stdout). */
putchar(c) int c;
{
  return fputc(c, 1);
}
