/* && and || evaluate their right side only when needed and give 0 or 1; !
   gives 0 or 1 too; ?: chooses one branch. */
int calls;

mark(v) int v;
{
  calls = calls * 10 + v;
  return v;
}

main()
{
  int a;
  int b;
  calls = 0;
  a = mark(0) && mark(2);
  printf("%d %d\n", a, calls);
  calls = 0;
  a = mark(1) && mark(2);
  printf("%d %d\n", a, calls);
  calls = 0;
  a = mark(3) || mark(4);
  printf("%d %d\n", a, calls);
  calls = 0;
  a = mark(0) || mark(0) || mark(5);
  printf("%d %d\n", a, calls);
  calls = 0;
  if (mark(1) && (mark(0) || mark(2)) && mark(3)) puts("taken");
  printf("%d\n", calls);
  a = 7;
  b = 0;
  printf("%d %d %d %d\n", !a, !b, !!a, !-1);
  printf("%d %d\n", a && b, a || b);
  printf("%d %d\n", 1 || 0, 0 && 1);
  printf("%d %d %d\n", a > 5 ? 1 : 2, b ? 3 : 4, a ? b ? 5 : 6 : 7);
  printf("%s\n", a == 7 ? "seven" : "other");
  calls = 0;
  a = b ? mark(1) : mark(2);
  printf("%d %d\n", a, calls);
}
