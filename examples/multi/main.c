/* tally: counts the letters of its standard input and shows how often each
   one came, a bar of stars for each:

       TALLY <FILE

   The status is 1 when the text holds no letter.

   Three files, each compiled on its own: main.c reads, count.c counts,
   report.c prints. See the Makefile. */

#include <stdio.h>
#include "tally.h"

main()
{
    int c;

    while ((c = getchar()) != EOF)
        add(c);
    report();
    exit(total == 0);   /* status 1 for a text without letters */
}
