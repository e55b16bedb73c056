/* The buffered streams: set-up, flushing, byte and character input and output. */

#include "libio.h"

/* Sets up a stream the first time it is used: the standard handles are text
   streams (0 for reading, 1 and 2 for writing). Gives the stream's mode. */
fdinit(fd) int fd;
{
  if (fd < 0 || fd >= NHANDLE) return 0;
  if (hmode[fd] == 0 && fd < 3) {
    if (fd == 0) hmode[fd] = MREAD | MTEXT;
    else hmode[fd] = MWRITE | MTEXT;
    getbuf(fd);
  }
  return hmode[fd];
}

/* Gives the handle one of the free buffers, when there is one. */
getbuf(fd) int fd;
{
  int i;
  hbuf[fd] = 0;
  hpos[fd] = 0;
  hcnt[fd] = 0;
  for (i = 0; i < NBUF; i++)
    if (bufused[i] == 0) {
      bufused[i] = 1;
      hbuf[fd] = iobuf + i * BUFSIZE;
      exitfn = flushall;
      return 1;
    }
  return 0;
}

/* Gives the handle's buffer back. */
dropbuf(fd) int fd;
{
  int i;
  if (hbuf[fd]) {
    i = (hbuf[fd] - iobuf) / BUFSIZE;
    bufused[i] = 0;
  }
  hbuf[fd] = 0;
  hmode[fd] = 0;
}

/* Writes what the stream holds; 0, or EOF after a write error. */
fflush(fd) int fd;
{
  int n;
  if (fd < 0 || fd >= NHANDLE || (hmode[fd] & MWRITE) == 0) return 0;
  n = hpos[fd];
  hpos[fd] = 0;
  if (n && write(fd, hbuf[fd], n) != n) return EOF;
  return 0;
}

/* Flushes every stream that is open for writing; the start-up calls it after
   main returns, exit before it ends the program. */
flushall()
{
  int fd;
  for (fd = 0; fd < NHANDLE; fd++) fflush(fd);
}

/* One byte into the stream, unchanged. */
putbyte(c, fd) int c; int fd;
{
  char *b;
  char one[1];
  b = hbuf[fd];
  if (b == 0) {
    one[0] = c;
    return write(fd, one, 1) == 1;
  }
  if (hpos[fd] >= BUFSIZE && fflush(fd)) return 0;
  b[hpos[fd]++] = c;
  return 1;
}

/* Writes the character c; gives c (as an unsigned char), or EOF. */
fputc(c, fd) int c; int fd;
{
  int mode;
  mode = fdinit(fd);
  if ((mode & MWRITE) == 0) return EOF;
  c = c & 255;
  if (c == '\n' && (mode & MTEXT) && !putbyte(13, fd)) return EOF;
  if (!putbyte(c, fd)) return EOF;
  if (c == '\n' && fd < 3 && fflush(fd)) return EOF;
  return c;
}

putc(c, fd) int c; int fd;
{
  return fputc(c, fd);
}

putchar(c) int c;
{
  return fputc(c, 1);
}

/* The next byte of the stream, before any text-mode change; EOF at the end. */
getbyte(fd) int fd;
{
  char *b;
  char one[1];
  b = hbuf[fd];
  if (hmode[fd] & MEOF) return EOF;
  if (b == 0) {
    if (read(fd, one, 1) != 1) {
      hmode[fd] = hmode[fd] | MEOF;
      return EOF;
    }
    return one[0] & 255;
  }
  if (hpos[fd] >= hcnt[fd]) {
    hpos[fd] = 0;
    hcnt[fd] = read(fd, b, BUFSIZE);
    if (hcnt[fd] <= 0) {
      hcnt[fd] = 0;
      hmode[fd] = hmode[fd] | MEOF;
      return EOF;
    }
  }
  return b[hpos[fd]++] & 255;
}

/* The next character of the stream, or EOF. Reading the standard input
   first writes out what the standard output holds. */
fgetc(fd) int fd;
{
  int mode;
  int c;
  mode = fdinit(fd);
  if ((mode & MREAD) == 0) return EOF;
  if (fd == 0) fflush(1);
  while (1) {
    c = getbyte(fd);
    if ((mode & MTEXT) == 0 || c != 13) break;
  }
  if (c == 26 && (mode & MTEXT)) {
    hmode[fd] = hmode[fd] | MEOF;
    return EOF;
  }
  return c;
}

getc(fd) int fd;
{
  return fgetc(fd);
}

getchar()
{
  return fgetc(0);
}

/* Whether the stream has met its end. */
feof(fd) int fd;
{
  return (fdinit(fd) & MEOF) != 0;
}

/* Writes the string; 0, or EOF. */
fputs(s, fd) char *s; int fd;
{
  while (*s)
    if (fputc(*s++, fd) == EOF) return EOF;
  return 0;
}

/* Writes the string and a newline to the standard output. */
puts(s) char *s;
{
  if (fputs(s, 1) == EOF) return EOF;
  return fputc('\n', 1) == EOF ? EOF : 0;
}

/* Reads a line of at most n - 1 characters, newline included, into buf;
   gives buf, or 0 at the end of the input when nothing was read. */
fgets(buf, n, fd) char *buf; int n; int fd;
{
  char *p;
  int c;
  p = buf;
  while (n > 1) {
    c = fgetc(fd);
    if (c == EOF) break;
    *p++ = c;
    n--;
    if (c == '\n') break;
  }
  *p = 0;
  if (p == buf) return 0;
  return buf;
}
