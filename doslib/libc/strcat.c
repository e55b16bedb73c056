/* Appending strings; each gives d. */

/* Appends s to the string d. */
strcat(d, s) char *d; char *s;
{
  char *p;
  p = d;
  while (*p) p++;
  while (*p++ = *s++);
  return d;
}

/* Appends at most n characters of s, and a zero byte, to the string d. */
strncat(d, s, n) char *d; char *s; unsigned n;
{
  char *p;
  p = d;
  while (*p) p++;
  while (n && *s) {
    *p++ = *s++;
    n--;
  }
  *p = 0;
  return d;
}
