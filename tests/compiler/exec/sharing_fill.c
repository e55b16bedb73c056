/* The definitions of the globals of the sharing test, and fill(). */
#include "sharing.h"
int nslots = SLOTS;
int slots[SLOTS];
char title[] = "sharing";

fill(step) int step;
{
  int i;
  for (i = 0; i < nslots; i++)
    slots[i] = i * step;
}
