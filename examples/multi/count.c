/* count.c: the counts and add(), which keeps them. */

#include "tally.h"

int counts[NLETTERS];
int total;

add(c)
int c;
{
    if (c >= 'a' && c <= 'z')
        c = c - 'a' + 'A';
    if (c >= 'A' && c <= 'Z') {
        ++counts[c - 'A'];
        ++total;
    }
}
