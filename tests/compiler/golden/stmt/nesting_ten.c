/* Ten nested while loops, followed by a global after the function. */
int x;
f()
{
  while (x) while (x) while (x) while (x) while (x)
  while (x) while (x) while (x) while (x) while (x) x = 1;
}
int after;
