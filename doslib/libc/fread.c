/* Block input and output: n items of size bytes each, through fgetc and
   fputc (so a text stream changes line ends). Each gives the number of whole
   items read or written; size * n must stay below 65536. */

#include "libio.h"

/* Reads up to n items into buf; fewer at the end of the file or on error.
   The bytes that wait in the buffer of a binary stream (not the standard
   input), with nothing pushed back, are copied in one piece: they are what
   fgetc would give. */
fread(buf, size, n, fd) char *buf; unsigned size; unsigned n; int fd;
{
  unsigned total;
  unsigned done;
  unsigned k;
  char *b;
  int c;
  total = size * n;
  done = 0;
  while (done < total) {
    if (fd > 0 && fd < NHANDLE && (_hmode[fd] & (MREAD | MEOF | MTEXT)) == MREAD
        && _hunget[fd] == 0 && _hpos[fd] < _hcnt[fd]) {
      k = _hcnt[fd] - _hpos[fd];
      if (k > total - done) k = total - done;
      b = _hbuf[fd];
      memcpy(buf + done, b + _hpos[fd], k);
      _hpos[fd] = _hpos[fd] + k;
      done = done + k;
    } else {
      c = fgetc(fd);
      if (c == -1) break;
      buf[done++] = c;
    }
  }
  return size ? done / size : 0;
}

/* Writes n items from buf; fewer after a write error. */
fwrite(buf, size, n, fd) char *buf; unsigned size; unsigned n; int fd;
{
  unsigned total;
  unsigned done;
  total = size * n;
  done = 0;
  while (done < total) {
    if (fputc(buf[done], fd) == -1) break;
    done++;
  }
  return size ? done / size : 0;
}
