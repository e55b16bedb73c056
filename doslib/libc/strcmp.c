/* Comparing strings as unsigned chars: each gives below 0, 0 or above 0. */

/* The whole strings. */
strcmp(a, b) char *a; char *b;
{
  while (*a == *b) {
    if (*a == 0) return 0;
    a++;
    b++;
  }
  return (*a & 255) - (*b & 255);
}

/* At most the first n characters. */
strncmp(a, b, n) char *a; char *b; unsigned n;
{
  while (n) {
    if (*a != *b) return (*a & 255) - (*b & 255);
    if (*a == 0) return 0;
    a++;
    b++;
    n--;
  }
  return 0;
}
