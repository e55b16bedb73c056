/* Opening a file as a stream. */

#include "libio.h"

/* Opens the file name as a stream and gives its handle, or 0 (no stream) when
   it cannot be opened. mode: "r" read an existing file, "w" create or
   truncate and write, "a" write at the end (the file is created when
   missing, and the stream starts at its end); a "+" after the letter also allows the other direction ("r+"
   read and write an existing file, "w+" a new one, "a+" read anywhere and
   write at the end). A "b" anywhere after the letter makes a binary stream,
   whose bytes pass unchanged; else it is a text stream (CR LF for "\n",
   Ctrl-Z ends the file). Between reading and writing an update stream, call
   fseek, rewind or fflush, as the C standard asks. */
fopen(name, mode) char *name; char *mode;
{
  int fd;
  int m;
  int plus;
  int bin;
  char *p;
  plus = 0;
  bin = 0;
  for (p = mode + 1; *p; p++)
    if (*p == '+') plus = 1;
    else if (*p == 'b') bin = 1;
  if (*mode == 'r') {
    fd = open(name, plus ? 2 : 0);
    m = MREAD;
  } else if (*mode == 'w') {
    fd = creat(name);
    m = MWRITE;
  } else if (*mode == 'a') {
    fd = open(name, plus ? 2 : 1);
    if (fd < 0) fd = creat(name);
    m = MWRITE | MAPPEND;
  } else
    return 0;
  if (plus) m = m | MREAD | MWRITE;
  if (!bin) m = m | MTEXT;
  if (fd < 0) return 0;
  if (fd >= NHANDLE) {
    close(fd);
    return 0;
  }
  if (*mode == 'a' && !plus) lseek(fd, 0, 2);
  _getbuf(fd);
  _hmode[fd] = m;
  _hwpos = _wpos;
  return fd;
}
