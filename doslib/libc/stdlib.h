/* Names for the C library of mivo: exit, numbers, memory, sorting. See
   stdio.h on headers. */
#ifndef NULL
#define NULL 0
#endif
#ifndef RAND_MAX
#define RAND_MAX 32767
#endif
#ifndef EXIT_SUCCESS
#define EXIT_SUCCESS 0
#define EXIT_FAILURE 1
#endif
