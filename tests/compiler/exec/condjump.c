/* Conditions compared with zero become single conditional jumps (x < 0,
   x >= 0, x > 0, x <= 0, x == 0, x != 0, 0 == x; with u unsigned, u < 0 is
   never and u >= 0 always true). Each body is longer than a short jump
   reaches, so each test jumps with "JMP NEAR PTR" over its own body, and the
   "$+5" that skips that jump must be exact. P changes junk and sets it back. */
#define P junk = junk * 7 + 3; junk = (junk - 3) / 7;
int junk;

test(x) int x;
{
  unsigned u;
  int r;
  u = x;
  r = 0;
  if (x < 0) {
    r = r + 1;
    P
    P
    P
    P
    P
    P
  }
  if (x >= 0) {
    r = r + 2;
    P
    P
    P
    P
    P
    P
  }
  if (x > 0) {
    r = r + 4;
    P
    P
    P
    P
    P
    P
  }
  if (x <= 0) {
    r = r + 8;
    P
    P
    P
    P
    P
    P
  }
  if (x == 0) {
    r = r + 16;
    P
    P
    P
    P
    P
    P
  }
  if (x != 0) {
    r = r + 32;
    P
    P
    P
    P
    P
    P
  }
  if (0 == x) {
    r = r + 64;
    P
    P
    P
    P
    P
    P
  }
  if (u < 0) {
    r = r + 128;
    P
    P
    P
    P
    P
    P
  }
  if (u >= 0) {
    r = r + 256;
    P
    P
    P
    P
    P
    P
  }
  if (0 < x) {
    r = r + 512;
    P
    P
    P
    P
    P
    P
  }
  while (x > 100) {
    x = x - 50;
    P
    P
    P
    P
    P
    P
  }
  return r + x * 1024;
}

main()
{
  printf("%d %d %d\n", test(-3), test(0), test(5));
  printf("%d %d\n", test(20), junk);
  printf("%d\n", test(160));
}
