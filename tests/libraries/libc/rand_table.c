/* rand and srand give the C standard's portable sequence: on the host it is
   computed here with 32-bit unsigned arithmetic, in mivo's library with two
   16-bit words. */
#ifdef HOST
#include <stdio.h>
unsigned int next = 1;
int prand(void)
{
  next = next * 1103515245u + 12345u;
  return (next / 65536) % 32768;
}
void psrand(unsigned int seed)
{
  next = seed;
}
#define rand prand
#define srand psrand
#endif

main()
{
  int i;
  int k;
  unsigned seed;
  for (i = 0; i < 8; i++) printf("%d ", rand());
  printf("\n");
  seed = 1;
  for (k = 0; k < 6; k++) {
    srand(seed);
    printf("%u:", seed);
    for (i = 0; i < 6; i++) printf(" %d", rand());
    printf("\n");
    seed = (seed * 251 + 4097) & 65535;
  }
  srand(65535);
  for (i = 0; i < 2000; i++) rand();
  printf("%d\n", rand());
  return 0;
}
