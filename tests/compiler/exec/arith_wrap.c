/* 16-bit arithmetic wraps around; %d and %u show the same bits signed and
   unsigned. */
int a;
int b;
unsigned u;

main()
{
  int x;
  a = 32767;
  b = a + 1;
  printf("%d %d\n", b, b - 1);
  x = -32768;
  x = x - 1;
  printf("%d\n", x);
  x = -32768;
  printf("%d\n", -x);
  a = 300;
  printf("%d %u\n", a * a, a * a);
  a = 200;
  printf("%d %u\n", a * a, a * a);
  u = 65535;
  u = u + 2;
  printf("%u\n", u);
  x = -1;
  u = x;
  printf("%u %x\n", u, u);
  printf("%d\n", 32767 + 1);
  printf("%d\n", -32768 - 1);
  x = 1000;
  printf("%d\n", x * 100);
  printf("%d\n", -x * 33);
  u = 40000;
  printf("%u %d\n", u + u, u + u);
}
