/* Closing a stream. */

#include "libio.h"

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
