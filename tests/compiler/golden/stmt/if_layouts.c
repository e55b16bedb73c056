/* if with and without else, where arms return, are empty, nest or carry a label. */
int x, y;
f()
{
  if (x) y = 1;
  if (x) y = 2; else y = 3;
  if (x) return 1; else y = 4;
  if (x) { return 5; } else { y = 6; }
  if (x) if (y) y = 7; else y = 8;
}
g(n) int n;
{
  if (n > 5) return 1; else if (n > 2) {} else return 3;
  return 2;
}
h(n) int n;
{
  if (n) ; else return 9;
  if (n) l: y = 1;
}
