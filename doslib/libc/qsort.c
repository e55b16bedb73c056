/* Sorts n items of size bytes at base into the order that cmp gives: cmp(a,
   b) is called with the addresses of two items and gives below 0, 0 or above
   0. A Shell sort: no recursion and no extra memory; items that compare equal
   may change places. n * size must stay below 65536; the item numbers are
   unsigned, so n may pass 32767. */
qsort(base, n, size, cmp) char *base; unsigned n; unsigned size; int (*cmp)();
{
  unsigned gap;
  unsigned i;
  unsigned j;
  unsigned k;
  char *a;
  char *b;
  int t;
  for (gap = n / 2; gap > 0; gap = gap / 2)
    for (i = gap; i < n; i++)
      for (j = i; j >= gap; j = j - gap) {
        a = base + (j - gap) * size;
        b = a + gap * size;
        if (cmp(a, b) <= 0) break;
        for (k = 0; k < size; k++) {
          t = a[k];
          a[k] = b[k];
          b[k] = t;
        }
      }
}
