/* Three files, main's first: each is compiled on its own, so the header of
   externs (and its #define) is read once in each of them, and the order of the
   files does not matter; sharing_fill.c defines the globals after the header's
   extern declarations, sharing_sum.c only uses them. */
#include "sharing.h"

main()
{
  fill(3);
  printf("%s: %d slots, sum %d\n", title, nslots, sum());
  return slots[SLOTS - 1] - 9;
}
