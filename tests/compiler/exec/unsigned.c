/* unsigned int and unsigned char: division, remainder, comparisons and
   mixed expressions; the result of an operation with an unsigned operand is
   unsigned in later operations. */
unsigned big;
unsigned char small;

main()
{
  unsigned a;
  unsigned b;
  int i;
  a = 60000;
  b = 7;
  printf("%u %u %u\n", a / b, a % b, a * 2);
  printf("%d %d\n", a > 50000, a + 1 > 50000);
  i = -2;
  printf("%u %d\n", a / i, a > i);
  big = 0xFFFF;
  printf("%u %u\n", big / 256, big % 256);
  small = 250;
  small = small + 10;
  printf("%d %d\n", small, small < 10);
  printf("%u\n", (1 + 40000) / 2);
  printf("%d\n", (40000 + 1) / 2);
  a = 1;
  b = 2;
  printf("%u %d\n", a - b, a - b > 0);
}
