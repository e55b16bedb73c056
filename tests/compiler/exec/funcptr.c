/* Function addresses in variables, locals, arrays and arguments, called
   through with and without the star. */
int table[3];
int gp;

twice(x) int x;
{
  return x * 2;
}

square(x) int x;
{
  return x * x;
}

negate(x) int x;
{
  return -x;
}

apply(f, v) int (*f)(); int v;
{
  int a;
  int b;
  a = f(v);
  b = (*f)(v);
  return a + b + f(v) - (*f)(v);
}

main()
{
  int (*fp)();
  int i;
  fp = twice;
  printf("%d %d\n", fp(21), (*fp)(5));
  gp = square;
  printf("%d\n", gp(9));
  table[0] = twice;
  table[1] = square;
  table[2] = negate;
  for (i = 0; i < 3; i++) printf("%d ", table[i](6));
  printf("\n");
  printf("%d %d\n", apply(twice, 3), apply(negate, 4));
  fp = table[1];
  printf("%d\n", fp(fp(3)));
  printf("%d\n", twice == table[0]);
  /* A call's result is an int, not an address: adding to it does not scale. */
  printf("%d %d\n", fp(2) + 1, fp(2) - fp(1));
}
