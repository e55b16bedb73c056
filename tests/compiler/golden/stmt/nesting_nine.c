/* Eight nested while loops around a switch, nine levels in all. */
int x;
f()
{
  while (x) while (x) while (x) while (x) while (x)
  while (x) while (x) while (x) switch (x) { case 1: break; }
}
