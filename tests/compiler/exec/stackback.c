/* A recursion that runs the stack down into a block of the heap and comes
   back: the next DOS call (here the write of the line after it) or the end
   of the program finds the guard words above the heap changed and reports
   "Stack overflow" with status 3, instead of going on with a damaged heap.
   The block takes the heap up to about 30 KB; 7000 levels of 6 bytes take
   the stack from the top of 64 KB down to about 23 KB, past the heap's end
   and the guard above it but not into the data. */
down(n) int n;
{
  if (n == 0) return 0;
  return down(n - 1) + 1;
}

main()
{
  char *block;
  block = malloc(28000);
  puts(block ? "recursing" : "no block");
  down(7000);
  puts("back");
}
