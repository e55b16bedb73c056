/* The globals and functions the program shares, declared as every file
   that uses them would; stdio.h is included first, from here. */
#include <stdio.h>
#include "shared2.h"
extern int nitems;
extern char names[];
extern total();
int count();
