/* Returns from nested blocks while different numbers of locals are live. */
int x;
f()
{
  int a;
  a = 1;
  {
    int b;
    b = 2;
    if (x) return b;
    {
      char c;
      c = 3;
      return c;
    }
  }
  a = 4;
}
g()
{
  int a;
  a = 1;
}
