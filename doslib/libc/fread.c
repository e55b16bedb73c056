/* Block input and output: n items of size bytes each, through fgetc and
   fputc (so a text stream changes line ends). Each gives the number of whole
   items read or written; size * n must stay below 65536. */

/* Reads up to n items into buf; fewer at the end of the file or on error. */
fread(buf, size, n, fd) char *buf; unsigned size; unsigned n; int fd;
{
  unsigned total;
  unsigned done;
  int c;
  total = size * n;
  done = 0;
  while (done < total) {
    c = fgetc(fd);
    if (c == -1) break;
    buf[done++] = c;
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
