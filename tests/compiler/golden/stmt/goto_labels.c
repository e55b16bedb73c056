/* Jumps forward, backward and into a block, with and without locals. */
int x;
f()
{
  goto fwd;
back:
  x = 1;
fwd:
  x = 2;
  goto back;
  {
inner:
    x = 3;
  }
  goto inner;
  x ? x : x;
}
g()
{
  int a;
  a = 1;
  goto done;
done:
  return a;
}
h()
{
  x = 1;
  goto h1;
h1:
}
