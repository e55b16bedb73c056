/* Each global is declared extern (through shared.h) and then defined. */
#include "shared.h"
int nitems = 2;
char names[8];
int *last;
int slots[LIMIT];

total()
{
  return nitems + count();
}

count()
{
  return LIMIT;
}

main()
{
  last = &slots[LIMIT - 1];
  *last = 7;
  strcpy(names, "abc");
  printf("%d %s %d %d\n", total(), names, slots[2], sizeof(names));
  exit(nitems);
}
