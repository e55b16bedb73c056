/* Names for the DOS-only calls of the C library of mivo: getch, getche,
   kbhit, gettime, getdate, clock, and the PC's hardware: int86, intdos,
   peek, peekb, poke, pokeb, inp, outp, inpw, outpw, inportb, outportb,
   movedata, codeseg, dataseg, getpsp, getvect, setvect, delay, sound,
   nosound. The indexes name the ints that gettime (4 of them), getdate (3)
   and int86 and intdos (the registers, 8) fill. See stdio.h on headers. */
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
#ifndef AX
#define AX 0
#define BX 1
#define CX 2
#define DX 3
#define SI 4
#define DI 5
#define CFLAG 6
#define FLAGS 7
#define NREGS 8
#endif
