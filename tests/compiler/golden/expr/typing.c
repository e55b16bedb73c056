/* Pointer steps and differences beside signed, unsigned and constant arithmetic; operand types
   decide scaling. */
int x, y, i, *p, *q;
unsigned u;
char *cp;
main()
{
  y = x - 1;
  y = 10 - x;
  y = x * i;
  y = p - q;
  y = u / 2;
  y = 7 / 2 + -7 % 2;
  p = p + i;
  p = i + p;
  p = 3 + p;
  y = p < q;
  y = x < 40000;
  cp = cp - 1;
  y = (p - q) + 1;
}
