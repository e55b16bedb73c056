/* Names for the DOS-only calls of the C library of mivo: getch, getche,
   kbhit, gettime, getdate, clock. The indexes name the ints that gettime
   (4 of them) and getdate (3) fill. See stdio.h on headers. */
#ifndef CLOCKS_PER_SEC
#define CLOCKS_PER_SEC 18
#endif
#ifndef T_HOUR
#define T_HOUR 0
#define T_MIN 1
#define T_SEC 2
#define T_HUND 3
#endif
#ifndef D_YEAR
#define D_YEAR 0
#define D_MONTH 1
#define D_DAY 2
#endif
