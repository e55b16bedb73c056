/* Indexing, dereference, address-of, sizeof and increments on globals and locals. */
int a[10], *p, i, n, y;
char c;
main()
{
  int x, k;
  n = a[i];
  a[3] = 0;
  *p = c;
  y = x++;
  ++p;
  p = &a[1];
  y = -5;
  y = sizeof(int);
  y = *5;
  y = foo;
  (n, y) = 1;
  y = --k + x--;
}
