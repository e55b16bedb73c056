/* goto forward and backward, and to a label placed in a nested block. */
main()
{
  int i;
  int n;
  i = 0;
  n = 0;
again:
  i++;
  if (i < 5) goto again;
  printf("%d\n", i);
  goto skip;
  puts("not printed");
skip:
  n = 1;
  {
    n = n + 10;
  inner:
    n = n + 100;
    if (n < 300) goto inner;
  }
  printf("%d\n", n);
  if (n > 0) goto done;
  n = 0;
done:
  printf("%d\n", n);
}
