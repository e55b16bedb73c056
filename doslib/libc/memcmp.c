/* Compares n bytes as unsigned chars: below 0, 0 or above 0. */
memcmp(a, b, n) char *a; char *b; unsigned n;
{
  while (n) {
    if (*a != *b) return (*a & 255) - (*b & 255);
    a++;
    b++;
    n--;
  }
  return 0;
}
