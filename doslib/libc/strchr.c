/* Finding a character. c is taken as an unsigned char. */

/* The first c in s (the zero byte itself when c is 0), or 0. */
strchr(s, c) char *s; int c;
{
  c = c & 255;
  while ((*s & 255) != c) {
    if (*s == 0) return 0;
    s++;
  }
  return s;
}

/* The last c in s (the zero byte itself when c is 0), or 0. */
strrchr(s, c) char *s; int c;
{
  char *last;
  c = c & 255;
  last = 0;
  while (1) {
    if ((*s & 255) == c) last = s;
    if (*s == 0) return last;
    s++;
  }
}

/* The first c among the n bytes at p, or 0. */
memchr(p, c, n) char *p; int c; unsigned n;
{
  c = c & 255;
  while (n) {
    if ((*p & 255) == c) return p;
    p++;
    n--;
  }
  return 0;
}
