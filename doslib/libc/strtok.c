/* Splits a string into tokens separated by characters of delim: the first
   call names the string s, later calls pass 0 and go on where the last one
   stopped. Each call writes a zero byte over the separator after the token
   and gives the token, or 0 when no token is left. One string at a time. */

char *_stok;

/* strtok(s, delim): see above. */
strtok(s, delim) char *s; char *delim;
{
  char *t;
  if (s == 0) s = _stok;
  if (s == 0) return 0;
  s = s + strspn(s, delim);
  if (*s == 0) {
    _stok = 0;
    return 0;
  }
  t = s + strcspn(s, delim);
  if (*t) *t++ = 0;
  else t = 0;
  _stok = t;
  return s;
}
