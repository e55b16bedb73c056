/* << fills with zeros; >> always shifts arithmetically, on unsigned values
   too (there is no unsigned right shift). */
main()
{
  int x;
  int n;
  unsigned u;
  x = 1;
  n = 15;
  printf("%d\n", x << n);
  x = -8;
  printf("%d %d\n", x >> 1, x >> 3);
  x = 0x4000;
  printf("%d\n", x >> 14);
  u = 0x8000;
  printf("%u\n", u >> 4);
  printf("%d %d\n", -8 >> 1, 0xFFFF >> 4);
  printf("%d\n", 1 << 16);
  x = 5;
  n = 2;
  x <<= n;
  printf("%d\n", x);
  x >>= 1;
  printf("%d\n", x);
  printf("%d\n", (3 << 2) + (40 >> 3));
  x = 0x1234;
  printf("%x %x\n", x << 4, x >> 8);
}
