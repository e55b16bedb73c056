/* sum() of the sharing test: the globals through the header alone. */
#include "sharing.h"

sum()
{
  int i, s;
  s = 0;
  for (i = 0; i < nslots; i++)
    s = s + slots[i];
  return s;
}
