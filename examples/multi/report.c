/* report.c: the table of the counts. */

#include <stdio.h>
#include "tally.h"
#include "bars.h"

char title[] = "letters";

report()
{
    int i, n;

    printf("%s: %d\n", title, total);
    for (i = 0; i < NLETTERS; ++i) {
        if (counts[i] == 0)
            continue;
        /* Both cases share a slot, so index 2 prints as c. */
        printf("%c %3d ", 'a' + i, counts[i]);
        /* The bar stops at MAXBAR: a count of 100 still gets 40 stars. */
        for (n = 0; n < counts[i] && n < MAXBAR; ++n)
            putchar(BAR);
        putchar('\n');
    }
}
