/* printf, fprintf, vprintf and vfprintf: formatted output to a stream (see
   _doprnt in format.c for the conversions). printf and fprintf declare only
   their last parameter, take the argument count with MIVOARGC() before
   anything else and find the others above it. Each gives the number of
   characters written. */

extern int _fput;
int _pfd;

/* The character to the stream _pfd. */
_pfput(c) int c;
{
  fputc(c, _pfd);
}

/* printf(fmt, ...): to the standard output. */
printf(last) int last;
{
  int n;
  int *ap;
  n = MIVOARGC();
  ap = &last + n - 1;
  _pfd = 1;
  _fput = _pfput;
  return _doprnt(*ap, ap - 1);
}

/* fprintf(fd, fmt, ...): to the stream fd. */
fprintf(last) int last;
{
  int n;
  int *ap;
  n = MIVOARGC();
  ap = &last + n - 1;
  _pfd = *ap;
  _fput = _pfput;
  return _doprnt(ap[-1], ap - 2);
}

/* ap: the address of the first argument after the format in a caller's
   argument list; the next ones lie below it (ap[-1], ap[-2], ...). In a
   function f(last) called as f(fmt, ...), that is &last + MIVOARGC() - 2. */
vprintf(fmt, ap) char *fmt; int *ap;
{
  _pfd = 1;
  _fput = _pfput;
  return _doprnt(fmt, ap);
}

/* vprintf to the stream fd. */
vfprintf(fd, fmt, ap) int fd; char *fmt; int *ap;
{
  _pfd = fd;
  _fput = _pfput;
  return _doprnt(fmt, ap);
}
