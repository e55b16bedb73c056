/* tally.h: what the files of tally share. Every file includes it, count.c,
   which defines the globals, too: a definition that follows an extern
   declaration of the same type is that global's definition, so the compiler
   checks each file's use against the one declaration. */

#define NLETTERS 26

extern int counts[];    /* counts[0] for a or A, ... counts[25] for z or Z */
extern int total;       /* all letters counted */
extern char title[];

extern add();           /* add(c): counts c when it is a letter */
extern report();        /* report(): prints the counts */
