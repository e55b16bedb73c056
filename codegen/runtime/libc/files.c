/* Buffered files over DOS handles. fopen gives the handle as the stream, or 0
   (no stream) when the file cannot be opened. */

#include "libio.h"

/* Opens name with mode "r" (read) or "w" (create or truncate, write); a "b"
   after the letter makes a binary stream, else it is a text stream. */
fopen(name, mode) char *name; char *mode;
{
  int fd;
  int m;
  if (*mode == 'r') {
    fd = open(name, 0);
    m = MREAD;
  } else if (*mode == 'w') {
    fd = creat(name);
    m = MWRITE;
  } else
    return 0;
  if (mode[1] != 'b') m = m | MTEXT;
  if (fd < 0) return 0;
  if (fd >= NHANDLE) {
    close(fd);
    return 0;
  }
  getbuf(fd);
  hmode[fd] = m;
  return fd;
}

/* Writes out and closes the stream; 0, or EOF when a write or the close failed. */
fclose(fd) int fd;
{
  int r;
  if (fd < 0 || fd >= NHANDLE) return EOF;
  r = fflush(fd);
  dropbuf(fd);
  if (close(fd)) r = EOF;
  return r;
}

remove(name) char *name;
{
  return unlink(name);
}
