/* Fills the n bytes at d with c; gives d. */
memset(d, c, n) char *d; int c; unsigned n;
{
  char *p;
  p = d;
  while (n) {
    *p++ = c;
    n--;
  }
  return d;
}
