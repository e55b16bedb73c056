/* The heap's time per call: heap_time N P builds up N live blocks with a
   free hole of 8 bytes after each (too small for what follows), then takes
   and gives back P blocks of 30 bytes, one at a time, and P blocks of 30
   bytes that are given back between two free blocks (joined with both).
   The instructions of the run with P = 0 taken from those of the run with
   P > 0 are the cost of P rounds (heap_time_test.py). Prints a check that
   the blocks held their bytes. */
int live[1000];
int hole[1000];

main(argc, argv) int argc; int *argv;
{
  int n;
  int p;
  int i;
  int bad;
  char *a;
  char *b;
  char *c;
  n = atoi(argv[1]);
  p = atoi(argv[2]);
  if (n > 1000) n = 1000;
  for (i = 0; i < n; i++) {
    live[i] = malloc(6);
    hole[i] = malloc(6);
  }
  for (i = 0; i < n; i++) free(hole[i]);
  bad = 0;
  for (i = 0; i < p; i++) {
    a = malloc(30);
    if (a == 0) bad++;
    else {
      a[29] = i;
      if (a[29] != i) bad++;
    }
    free(a);
  }
  for (i = 0; i < p; i++) {
    a = malloc(30);
    b = malloc(30);
    c = malloc(30);
    if (a == 0 || b == 0 || c == 0) bad++;
    free(a);
    free(c);
    free(b);
  }
  printf("%d %d %d\n", n, p, bad);
  return 0;
}
