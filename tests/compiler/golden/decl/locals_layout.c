/* Locals of mixed sizes in outer and nested blocks, some blocks being empty. */
main()
{
  int a;
  char b;
  {
    int c;
    c = 1;
  }
  a = 2;
}
f()
{
  int a; char b; int c[3];
  a = b;
  {
    int d;
    d = c[0];
  }
}
g()
{
  char *p, q[4];
  int (*fp)();
  { }
  { int only; }
  p = q;
}
