/* Conditions with zero on either side, signed and unsigned, constant, or ending in a comma
   expression. */
int x, a, b;
unsigned u;
main()
{
  if (x == 0) a = 1;
  if (0 == x) a = 2;
  if (x < 0) a = 3;
  if (0 < x) a = 4;
  if (u >= 0) a = 5;
  if (u < 0) a = 6;
  while (a || b) a = 7;
  while (1) a = 8;
  if (0) a = 9;
  if (a = f(), a) b = 1;
}
