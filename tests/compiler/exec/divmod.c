/* Signed division truncates toward zero and the remainder takes the sign of
   the dividend; unsigned division works on the bits. Folded constants give
   what the run-time instructions give. */
main()
{
  int a;
  int b;
  unsigned u;
  unsigned w;
  a = -7;
  b = 2;
  printf("%d %d\n", a / b, a % b);
  a = 7;
  b = -2;
  printf("%d %d\n", a / b, a % b);
  a = -7;
  b = -2;
  printf("%d %d\n", a / b, a % b);
  printf("%d %d %d %d\n", -7 / 2, -7 % 2, 7 / -2, 7 % -2);
  u = 40000;
  w = 3;
  printf("%u %u\n", u / w, u % w);
  printf("%u %u\n", 40000 / 3, 40000 % 3);
  u = 65535;
  printf("%u %u\n", u / 10, u % 10);
  a = -1;
  printf("%u\n", a / u);
  a = 100;
  printf("%d\n", a / 7 * 7 + a % 7);
  a = -32767;
  printf("%d %d\n", a / 10, a % 10);
  a = 1000;
  a /= 7;
  printf("%d\n", a);
  a %= 5;
  printf("%d\n", a);
}
