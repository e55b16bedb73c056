/* Names for the text screen of the C library of mivo: clrscr, clreol,
   gotoxy, wherex, wherey, textcolor, textbackground, textattr, putch,
   cputs, cprintf, and the keyboard (getch, getche, kbhit), the time
   (delay) and the speaker (sound, nosound). Coordinates count from 1: the
   top left corner is (1, 1). The colours are those of the PC's text screen;
   BLINK added to a text colour makes it blink. See stdio.h on headers. */
#ifndef BLACK
#define BLACK 0
#define BLUE 1
#define GREEN 2
#define CYAN 3
#define RED 4
#define MAGENTA 5
#define BROWN 6
#define LIGHTGRAY 7
#define DARKGRAY 8
#define LIGHTBLUE 9
#define LIGHTGREEN 10
#define LIGHTCYAN 11
#define LIGHTRED 12
#define LIGHTMAGENTA 13
#define YELLOW 14
#define WHITE 15
#define BLINK 128
#endif
