/* An int in the inner block hides the outer char a. */
f(a) int a;
{
  char a;
  a = 1;
  {
    int a;
    a = 2;
  }
  a = 3;
}
