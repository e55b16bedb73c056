/* Dereferenced sums and conditionals, comma values, and sizeof an array of 20000 ints. */
char *p, *q;
int big[20000];
unsigned u;
int c, n;
main()
{
  *(p + u) = 'Q';
  n = *(c ? p : q);
  n = (f(), 2);
  n = sizeof(big) / 2;
  n = sizeof(big) > 0;
  n = + - -5;
}
