int a[4], x, y, *p, n;
int g[1 ? 2 : 3];
int h = x;
main()
{
  5 = x;
  x = n ? p : y;
  x = sizeof(main);
  p = &5;
  x = y[1];
  x = a[1][2];
  x = 5[1];
  x = f(1;
  n = (x;
  x = n ? 1 2;
  ++5;
  (x+y)++;
  x = sizeof(unknown);
  x = ; y = 1;
  y = 2;
}
