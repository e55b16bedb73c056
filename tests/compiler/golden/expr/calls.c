/* Calls by name and through a pointer, nested, with zero to three arguments. */
int a, x, n, *fp;
main()
{
  x = f(a, 1);
  f();
  n = MIVOARGC();
  fp(x);
  (*fp)(x);
  g(h(1));
  f(a, "hi", 'c');
  fp();
}
