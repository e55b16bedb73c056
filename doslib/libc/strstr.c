/* The first place where the string w stands in s (s itself when w is
   empty), or 0. */
strstr(s, w) char *s; char *w;
{
  char *a;
  char *b;
  while (1) {
    a = s;
    b = w;
    while (*b && *a == *b) {
      a++;
      b++;
    }
    if (*b == 0) return s;
    if (*s == 0) return 0;
    s++;
  }
}
