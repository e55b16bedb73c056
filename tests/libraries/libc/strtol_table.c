/* strtol, strtoul and atoi with every base, signs, prefixes and the end
   pointer; the host's C library must agree (values within 16 bits). */
#ifdef HOST
#include <stdio.h>
#include <stdlib.h>
#endif

show(s, base) char *s; int base;
{
  char *end;
  int v;
  unsigned u;
  v = strtol(s, &end, base);
  printf("[%s] %d: %d +%d", s, base, v, end - s);
  u = strtoul(s, &end, base) & 65535;
  printf(" %u +%d\n", u, end - s);
}

main()
{
  show("123", 10);
  show("  -456xyz", 10);
  show("+77", 0);
  show("0x1F", 0);
  show("0x1F", 16);
  show("1F", 16);
  show("0X1fz", 0);
  show("017", 0);
  show("017", 10);
  show("0", 0);
  show("0x", 0);
  show("0xg", 16);
  show("101101", 2);
  show("zz", 36);
  show("Zz", 36);
  show("777", 8);
  show("8", 8);
  show("", 10);
  show("   ", 10);
  show("-", 10);
  show("-0", 10);
  show("32767", 10);
  show("-32768", 10);
  show("\t\n 42", 10);
  printf("%d %d %d %d\n", atoi("  12ab"), atoi("-30"), atoi("+5"), atoi("x1"));
  return 0;
}
