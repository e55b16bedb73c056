/* Looks for key among n items of size bytes at base, sorted in the order of
   cmp (see qsort): gives the address of an item that compares equal, or 0.
   cmp(key, item) is called with the key first. */
bsearch(key, base, n, size, cmp) char *key; char *base; unsigned n; unsigned size; int (*cmp)();
{
  unsigned lo;
  unsigned hi;
  unsigned mid;
  int c;
  char *p;
  lo = 0;
  hi = n;
  while (lo < hi) {
    mid = lo + (hi - lo) / 2;
    p = base + mid * size;
    c = cmp(key, p);
    if (c == 0) return p;
    if (c < 0) hi = mid;
    else lo = mid + 1;
  }
  return 0;
}
