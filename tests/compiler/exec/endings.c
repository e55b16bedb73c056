/* The ways a program ends, seen from its parent. The program runs itself
   as a child once for each way: main returns, exit(5), a quotient too large
   (-32768 / -1) and an unsigned division by zero (divide errors), a
   recursion without end (a stack overflow), and an end through DOS alone
   (as after a Ctrl-C), which skips the run-time. After each the parent
   shows the child's status and whether the divide-error and timer vectors
   are what they were before the child: a vector left pointing into the
   ended child would crash the parent at its next tick. */
int before[4];
int after[4];
int minint = -32768;
int minus1 = -1;
unsigned zero;
char *self;

down(n) int n;
{
  return down(n + 1) + 1;
}

child(how) int how;
{
  if (how == 'r') return 0;
  if (how == 'e') exit(5);
  if (how == 'q') printf("%d\n", minint / minus1);
  if (how == 'z') printf("%u\n", 7 % zero);
  if (how == 's') down(0);
  if (how == 'x') dosexit(7);
  puts("not reached");
}

run(how) char *how;
{
  int status;
  int i;
  int kept;
  vectors(before);
  status = spawn(self, how);
  vectors(after);
  kept = 1;
  for (i = 0; i < 4; i++)
    if (before[i] != after[i]) kept = 0;
  printf("%s: status %d, vectors %s\n", how + 1, status & 255, kept ? "kept" : "changed");
}

main(argc, argv) int argc; int *argv;
{
  char *how;
  if (argc > 1) {
    how = argv[1];
    return child(*how);
  }
  self = argv[0];
  run(" r");
  run(" e");
  run(" q");
  run(" z");
  run(" s");
  run(" x");
  puts("parent done");
}
