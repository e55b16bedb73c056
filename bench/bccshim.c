/* For the benchmark's bcc builds: the functions that bcc's stdio.h makes macros, as
   functions, for the programs that call them without including stdio.h. */
#include <stdio.h>
#undef putchar
#undef getchar
int putchar(c) int c; { return fputc(c, stdout); }
int getchar() { return fgetc(stdin); }
