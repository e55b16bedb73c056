/* The number of characters of s before its zero byte. */
strlen(s) char *s;
{
  char *p;
  p = s;
  while (*p) p++;
  return p - s;
}
