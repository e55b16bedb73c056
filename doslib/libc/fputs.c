/* Writes the string s to the stream; 0, or EOF. */
fputs(s, fd) char *s; int fd;
{
  while (*s)
    if (fputc(*s++, fd) == -1) return -1;
  return 0;
}
