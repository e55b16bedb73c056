/* Conditions compared with zero become single conditional jumps (x < 0,
   x >= 0, x > 0, x <= 0, x == 0, x != 0, 0 == x; with u unsigned, u < 0 is
   never and u >= 0 always true); each skips a body much longer than a short
   jump reaches, so the jump over the "JMP NEAR PTR" must be exact. */
int hits;

long(x) int x;
{
  hits = hits + x;
  hits = hits * 3 + x;
  hits = hits - x * 2;
  hits = hits / 3 + x;
  hits = hits * 3 + x;
  hits = hits - x * 2;
  hits = hits / 3 + x;
  hits = hits * 3 + x;
  hits = hits - x * 2;
  hits = hits / 3 + x;
  hits = hits * 3 + x;
  hits = hits - x * 2;
  hits = hits / 3 + x;
  hits = hits * 3 + x;
  hits = hits - x * 2;
  hits = hits / 3 + x;
}

test(x) int x;
{
  unsigned u;
  int r;
  u = x;
  r = 0;
  if (x < 0) {
    r = r + 1;
    long(0);
  }
  if (x >= 0) {
    r = r + 2;
    long(0);
  }
  if (x > 0) {
    r = r + 4;
    long(0);
  }
  if (x <= 0) {
    r = r + 8;
    long(0);
  }
  if (x == 0) {
    r = r + 16;
    long(0);
  }
  if (x != 0) {
    r = r + 32;
    long(0);
  }
  if (0 == x) {
    r = r + 64;
    long(0);
  }
  if (u < 0) {
    r = r + 128;
    long(0);
  }
  if (u >= 0) {
    r = r + 256;
    long(0);
  }
  if (0 < x) {
    r = r + 512;
    long(0);
  }
  while (x > 100) {
    long(0);
    x = x - 50;
  }
  return r + x * 1024;
}

main()
{
  hits = 0;
  printf("%d %d %d\n", test(-3), test(0), test(5));
  printf("%d %d\n", test(20), hits);
  printf("%d\n", test(160));
}
