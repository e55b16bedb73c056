/* Changes the block p (from malloc) to hold n bytes, keeping its contents up
   to the smaller of the two sizes; gives its new address, which may be the
   old one, or 0 when the memory is used up (p then stays as it was).
   realloc(0, n) is malloc(n); realloc(p, 0) frees p and gives 0. */
realloc(p, n) char *p; unsigned n;
{
  char *q;
  unsigned *h;
  unsigned old;
  if (p == 0) return malloc(n);
  if (n == 0) {
    free(p);
    return 0;
  }
  h = p - 2;
  old = (*h & ~3) - 2;
  if (n <= old) return p;
  q = malloc(n);
  if (q == 0) return 0;
  memcpy(q, p, old);
  free(p);
  return q;
}
