/* Reads a line of at most n - 1 characters, newline included, into buf and
   ends it with a zero byte; gives buf, or 0 at the end of the input when
   nothing was read. With n 1 only the zero byte is stored (buf comes back);
   with n 0 or below nothing is stored and the result is 0. */
fgets(buf, n, fd) char *buf; int n; int fd;
{
  char *p;
  int c;
  if (n <= 0) return 0;
  p = buf;
  while (n > 1) {
    c = fgetc(fd);
    if (c == -1) break;
    *p++ = c;
    n--;
    if (c == '\n') break;
  }
  *p = 0;
  if (p == buf && n > 1) return 0;
  return buf;
}
