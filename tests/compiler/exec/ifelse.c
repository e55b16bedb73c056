/* if and else, nested, with an else that belongs to the inner if, and with
   constant conditions. */
classify(n) int n;
{
  if (n < 0)
    return -1;
  else if (n == 0)
    return 0;
  else if (n < 10) {
    if (n & 1)
      return 1;
    else
      return 2;
  }
  return 3;
}

main()
{
  int i;
  int v;
  v = 0;
  for (i = -2; i <= 11; i++) printf("%d ", classify(i));
  printf("\n");
  if (1) v = v + 1;
  if (0) v = v + 100;
  else v = v + 10;
  if (v > 5)
    if (v > 50) puts("big");
    else puts("middle");
  printf("%d\n", v);
  if (v) {
    v = 0;
  } else {
    v = 5;
  }
  printf("%d\n", v);
}
