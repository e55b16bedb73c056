/* Copying memory; each gives d. */

/* Copies n bytes from s to d; the two blocks must not overlap. */
memcpy(d, s, n) char *d; char *s; unsigned n;
{
  char *p;
  p = d;
  while (n) {
    *p++ = *s++;
    n--;
  }
  return d;
}

/* Copies n bytes from s to d, also when the blocks overlap. */
memmove(d, s, n) char *d; char *s; unsigned n;
{
  char *p;
  if (d <= s) return memcpy(d, s, n);
  p = d + n;
  s = s + n;
  while (n) {
    *--p = *--s;
    n--;
  }
  return d;
}
