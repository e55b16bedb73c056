/* Conditional expressions with assignments in their arms, value used and unused. */
int c, g, y;
char ch;
main()
{
  y = c ? (g = 5) : 3;
  c ? (ch = 65) : (ch = 66);
}
