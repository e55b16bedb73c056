/* Copying strings; each gives d. */

/* Copies s with its zero byte to d. */
strcpy(d, s) char *d; char *s;
{
  char *p;
  p = d;
  while (*p++ = *s++);
  return d;
}

/* Copies at most n characters of s to d and fills the rest of the n with
   zero bytes; d is not ended by one when s has n characters or more. */
strncpy(d, s, n) char *d; char *s; unsigned n;
{
  char *p;
  p = d;
  while (n && *s) {
    *p++ = *s++;
    n--;
  }
  while (n) {
    *p++ = 0;
    n--;
  }
  return d;
}
