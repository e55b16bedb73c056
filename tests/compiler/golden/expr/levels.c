/* Operators of different precedence in one expression: b && c groups before a ||. */
int a, b, c, x;
main()
{
  int y;
  a = b + 1;
  x = 2 * 3 + 1;
  x = c ? a : b;
  y += 3;
  y = 5;
  a = b = 0;
  x = a<<=2;
  x = a || b && c;
}
