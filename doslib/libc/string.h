/* Names for the C library of mivo: strings and memory blocks. See stdio.h
   on headers. */
#ifndef NULL
#define NULL 0
#endif
