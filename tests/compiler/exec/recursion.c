/* Recursive and mutually recursive functions with arguments and locals. */
fact(n) int n;
{
  if (n <= 1) return 1;
  return n * fact(n - 1);
}

fib(n) int n;
{
  if (n < 2) return n;
  return fib(n - 1) + fib(n - 2);
}

ack(m, n) int m; int n;
{
  if (m == 0) return n + 1;
  if (n == 0) return ack(m - 1, 1);
  return ack(m - 1, ack(m, n - 1));
}

even(n) int n;
{
  if (n == 0) return 1;
  return odd(n - 1);
}

odd(n) int n;
{
  if (n == 0) return 0;
  return even(n - 1);
}

depth(n) int n;
{
  char pad[50];
  pad[0] = 1;
  pad[49] = 2;
  if (n == 0) return 0;
  /* pad is read after the inner call returns, so each level must have kept its own copy; each
     level above 0 adds 2 - 1, giving 300 for depth(300). */
  return depth(n - 1) + pad[49] - pad[0];
}

main()
{
  /* 40320 does not fit a signed 16-bit int and prints as -25216; 362880 keeps its low 16 bits,
     35200. */
  printf("%d %d %u\n", fact(7), fact(8), fact(9));
  printf("%d %d\n", fib(10), fib(20));
  printf("%d %d\n", ack(2, 3), ack(3, 3));
  printf("%d %d %d\n", even(10), odd(7), even(7));
  printf("%d\n", depth(300));
}
