/* Block-local variables: nested blocks allocate below their enclosing block
   and release at their end, inner names hide outer ones, a char and an int
   may share odd offsets, break leaves a loop from a block with locals, and a
   return inside nested blocks releases everything at once. */
deep(n) int n;
{
  int a;
  a = n;
  {
    char c;
    int b;
    c = 'x';
    b = a * 2;
    {
      int a;
      a = b + 1;
      if (n > 2) return a + c;
    }
    a = a + b;
  }
  return a;
}

main()
{
  int x;
  char tag;
  int i;
  x = 1;
  tag = 'T';
  {
    int x;
    x = 50;
    printf("%d ", x);
  }
  printf("%d %c\n", x, tag);
  for (i = 0; i < 10; i++) {
    int sq;
    char pad[3];
    sq = i * i;
    pad[2] = 'p';
    if (sq > 20) break;
    x = x + sq;
  }
  printf("%d %d\n", i, x);
  printf("%d %d\n", deep(1), deep(5));
  i = 0;
  while (i < 3) {
    int t;
    t = i;
    i++;
    if (t == 1) continue;
    printf("t%d ", t);
  }
  printf("\n");
}
