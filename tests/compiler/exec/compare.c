/* Signed and unsigned comparisons as values and as conditions: an operand of
   an unsigned type, an address or a constant of 32768 and more makes the
   comparison unsigned. */
char buf[10];

main()
{
  int i;
  int j;
  unsigned u;
  char *p;
  char *q;
  i = -1;
  j = 1;
  u = 1;
  printf("%d %d %d %d\n", i < j, i > j, i <= j, i >= j);
  printf("%d %d %d %d\n", i < u, i > u, i <= u, i >= u);
  printf("%d %d %d %d\n", i == -1, i != -1, j == u, j != u);
  printf("%d %d %d %d ", j < 1, j <= 1, j > 1, j >= 1);
  printf("%d %d %d %d\n", u < 1, u <= 1, u > 1, u >= 1);
  if (i < j) puts("signed below"); else puts("wrong");
  if (i < u) puts("wrong"); else puts("unsigned above");
  u = 40000;
  printf("%d %d\n", u > 30000, u > 50000);
  i = 40000;
  printf("%d %d %d\n", i > 30000, i < 0, i < 32768);
  p = &buf[2];
  q = &buf[5];
  printf("%d %d %d %d\n", p < q, p > q, p == q, q - p);
  p = 40000;
  q = 100;
  printf("%d %d\n", p > q, p < q);
  if (p > q) puts("address above"); else puts("wrong");
  printf("%d %d\n", 5 > 3, -5 > 3);
  printf("%d\n", 0xFFFF > 1);
}
