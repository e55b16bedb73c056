/* sscanf: formatted input from a string (see _doscan in scan.c). Declares
   only its last parameter and finds the others with MIVOARGC(). */

extern int _sget;
extern int _sback;
char *_ssrc;

/* The next character of the string, or EOF at its end. */
_ssget()
{
  if (*_ssrc == 0) return -1;
  return *_ssrc++ & 255;
}

/* Steps back over the character just read (c is not stored). */
_ssback(c) int c;
{
  _ssrc--;
}

/* sscanf(s, fmt, pointers...) */
sscanf(last) int last;
{
  int n;
  int *ap;
  n = MIVOARGC();
  ap = &last + n - 1;
  _ssrc = *ap;
  _sget = _ssget;
  _sback = _ssback;
  return _doscan(ap[-1], ap - 2);
}
