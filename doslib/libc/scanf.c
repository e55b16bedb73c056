/* scanf and fscanf: formatted input from a stream (see _doscan in scan.c);
   the character after an item stays in the stream (ungetc). Both declare
   only their last parameter and find the others with MIVOARGC(). */

extern int _sget;
extern int _sback;
int _sfd;

/* The next character of the stream _sfd, and its push-back. */
_sfget()
{
  return fgetc(_sfd);
}

_sfback(c) int c;
{
  ungetc(c, _sfd);
}

/* scanf(fmt, pointers...) */
scanf(last) int last;
{
  int n;
  int *ap;
  n = MIVOARGC();
  ap = &last + n - 1;
  _sfd = 0;
  _sget = _sfget;
  _sback = _sfback;
  return _doscan(*ap, ap - 1);
}

/* fscanf(fd, fmt, pointers...) */
fscanf(last) int last;
{
  int n;
  int *ap;
  n = MIVOARGC();
  ap = &last + n - 1;
  _sfd = *ap;
  _sget = _sfget;
  _sback = _sfback;
  return _doscan(ap[-1], ap - 2);
}
