/* Bitwise operators, negation and complement on variables and constants. */
main()
{
  int a;
  int b;
  unsigned u;
  a = 0x0F0F;
  b = 0x00FF;
  printf("%x %x %x\n", a & b, a | b, a ^ b);
  printf("%x %x %d\n", ~a, ~0, ~-1);
  /* The space keeps the two minus signs from becoming --. */
  printf("%d %d %d\n", -a, - -a, -(a - b));
  u = 0xAAAA;
  printf("%x %x\n", u & 0x5555, u | 0x5555);
  printf("%x\n", (u ^ 0xFFFF) & 0xFF);
  printf("%d %d\n", 6 & 3, 6 | 3 ^ 1);
  a = 1;
  /* Shifts bind tightest, then &, then |: 16 | (4 & 15) gives 20. */
  b = a << 4 | a << 2 & 0xF;
  printf("%d\n", b);
  printf("%d %d %d\n", a & 1 == 1, (a & 1) == 1, ~0xFFFF);
}
