/* A recursion without end runs the stack down over the heap and the data;
   the timer tick finds the guard words above the heap changed and the
   program ends: "Stack overflow" on the standard error, status 3. */
int depth;

down(n) int n;
{
  depth++;
  return down(n + 1) + 1;
}

main()
{
  puts("recursing");
  printf("%d\n", down(0));
  puts("not reached");
}
