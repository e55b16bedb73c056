/* MIVOARGC() called first in a function gives the number of arguments it was
   called with; arguments are pushed left to right, so with n arguments the
   first one lies n - 1 words above the last parameter. */
count()
{
  return MIVOARGC();
}

sum(last) int last;
{
  int n;
  int *p;
  int s;
  n = MIVOARGC();
  s = 0;
  for (p = &last; n > 0; n--) s = s * 10 + *p++;
  return s;
}

firstof(last) int last;
{
  int n;
  n = MIVOARGC();
  return (&last)[n - 1];
}

main()
{
  printf("%d %d %d %d\n", count(), count(1), count(1, 2, 3), count(1, 2, 3, 4, 5, 6, 7));
  printf("%d %d\n", sum(1, 2, 3), sum(4));
  printf("%d %d\n", firstof(7, 8, 9), firstof(5));
}
