/* sscanf on a table of formats and inputs, and scanf on the standard input;
   the host's C library must agree. Each line shows the count and the items
   (unset items keep -1 and the marker z). */
#ifdef HOST
#include <stdio.h>
#include <string.h>
#endif

int a;
int b;
int c;
char s[20];
char t[20];

clear()
{
  a = -1;
  b = -1;
  c = -1;
  strcpy(s, "z");
  strcpy(t, "z");
}

show(n) int n;
{
  printf("%d: %d %d %d [%s] [%s]\n", n, a, b, c, s, t);
  clear();
}

main()
{
  int n;
  clear();
  show(sscanf("12 -34 +56", "%d %d %d", &a, &b, &c));
  show(sscanf("  7,8", "%d,%d", &a, &b));
  show(sscanf("7 ,8", "%d,%d", &a, &b));
  show(sscanf("ff 0x1A 017", "%x %x %o", &a, &b, &c));
  show(sscanf("0x10 010 10", "%i %i %i", &a, &b, &c));
  show(sscanf("32767 123", "%u %u", &a, &b));
  show(sscanf("12345", "%2d%3d", &a, &b));
  show(sscanf("1 2 3", "%d %*d %d", &a, &b));
  show(sscanf("abc def", "%s %s", s, t));
  show(sscanf("abcdefgh", "%3s%2s", s, t));
  show(sscanf("xyz", "%c%c", s, t));
  show(sscanf("key=value;rest", "%[a-z]=%[^;]", s, t));
  show(sscanf("key=value;rest", "%[yke]=%[^;]", s, t));
  show(sscanf("a-b_c", "%[-a-b]%[_a-c]", s, t));
  show(sscanf("]]ab", "%[]]%s", s, t));
  show(sscanf("", "%d", &a));
  show(sscanf("   ", "%d", &a));
  show(sscanf("x1", "%d", &a));
  show(sscanf("5 x", "%d %d", &a, &b));
  show(sscanf("12abc", "%d%n", &a, &b));
  show(sscanf("100%", "%d%%", &a));
  /* %% skips white space first, as the conversions do. */
  show(sscanf("5 %6", "%d%%%d", &a, &b));
  show(sscanf(" \t%5", "%%%n%d", &a, &b));
  show(sscanf("7 x", "%d%%", &a));
  show(sscanf("  ", "%%"));
  show(sscanf("", "%%"));
  show(sscanf("-", "%d", &a));
  show(sscanf("date 2024-12-24", "date %d-%d-%d", &a, &b, &c));
  n = scanf("%d %s", &a, s);
  show(n);
  n = scanf("%d", &a);
  show(n);
  n = scanf(" %c%c", s, t);
  s[1] = 0;
  t[1] = 0;
  show(n);
  n = scanf("%d", &a);
  show(n);
  return 0;
}
