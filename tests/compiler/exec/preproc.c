/* #include of a local file, #define without parameters, and the #ifdef
   family nested; comments are removed, also across lines. */
#include "preproc.h"
#define TWICE LIMIT * 2
#define MSG "macro text"
#define EMPTY

#ifdef HEADER
int seen = 1;
#else
int seen = 0;
#endif

#ifndef HEADER
this line is skipped and would not compile
#else
#ifdef NOTDEFINED
nor this one
#else
int inner = 2;
#endif
#endif

main()
{
  int i;
  /* a comment
     over two lines */
  printf("%d %d %d\n", seen, inner, fromhdr);
  printf("%d %s\n", TWICE, MSG);
  for (i = 0; i < LIMIT; i++) EMPTY printf("%d", i);
  printf("\n");
#ifdef LIMIT
  puts("LIMIT is defined"); /* the macro name inside a string stays */
#endif
  printf("%d\n", HEADER + LIMIT);
}
