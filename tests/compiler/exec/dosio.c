/* The DOS keyboard calls read the standard input (here redirected from a
   file): kbhit sees a waiting character without taking it, getch takes it
   without echo, getche echoes it. The clock calls agree with each other:
   time() gives the seconds of getdate and gettime since 1970, and clock()
   counts timer ticks. */

/* The 32-bit number hi:lo modulo m (m below 256). */
mod32(hi, lo, m) unsigned hi; unsigned lo; unsigned m;
{
  return ((hi % m) * ((65535 % m + 1) % m) + lo % m) % m;
}

main()
{
  int t[4];
  int u[4];
  int d[3];
  unsigned s[2];
  unsigned low;
  unsigned c0;
  unsigned c1;
  int tries;
  int k;
  printf("kbhit %d\n", kbhit());
  printf("getch %c\n", getch());
  printf("[");
  k = getche();
  printf("] %c\n", k);
  printf("kbhit %d %c %d\n", kbhit(), getch(), kbhit());
  /* the seconds of time() against gettime, read again when the second moved */
  for (tries = 0; tries < 5; tries++) {
    gettime(t);
    getdate(d);
    low = time(s);
    gettime(u);
    if (u[2] == t[2]) break;
  }
  printf("time %d %d\n", low == s[0], mod32(s[1], s[0], 60) == t[2] || tries == 5);
  printf("date %d %d %d\n", d[0] >= 2000 && d[0] <= 2099, d[1] >= 1 && d[1] <= 12,
         d[2] >= 1 && d[2] <= 31);
  printf("clock %d %d %d\n", t[0] >= 0 && t[0] < 24, t[1] >= 0 && t[1] < 60, t[3] < 100);
  /* 2000-01-01 is 946684800 seconds after 1970, high word 14445 */
  printf("since 2000 %d\n", s[1] >= 14445);
  c0 = clock();
  /* wait for the next tick, at most about 3 seconds of the DOS clock */
  k = 0;
  while (k < 3) {
    c1 = clock();
    if (c1 != c0) break;
    gettime(u);
    if (u[2] != t[2]) {
      k++;
      t[2] = u[2];
    }
  }
  printf("ticks %d\n", c1 != c0);
  printf("null %u\n", time(0) - low < 5);
}
