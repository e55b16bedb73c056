/* Names for the C library of mivo. mivo has no search path for #include:
   copy this file next to the program (#include "stdio.h") or write the
   defines out. The library needs no declarations: a function called before
   any declaration is taken as a function returning int. */
#define EOF -1
#define NULL 0
#define stdin 0
#define stdout 1
#define stderr 2
