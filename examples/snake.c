/* snake: a text-screen game in colour. Steer the snake with the cursor
   keys to the food ($); each one eaten makes it longer and counts a point.
   Running into the wall or into itself ends the game, and so do Esc and Q.

       SNAKE [SEED [MS]]

   The snake moves one step every MS milliseconds (default 120) and keeps
   its way while no key is pressed (kbhit); a SEED puts the food in the same
   places again. The exit status is the score. It draws on the screen with
   conio.h: run it with mivo-dos run snake.c at a terminal, whose keys it
   reads, and see the screen with --window or, at its end, with --screen. */

#include <conio.h>

#define W 40            /* the field, inside the wall */
#define H 18
#define LEFT 20         /* the wall's top left corner on the screen */
#define TOP 3
#define MAXLEN 200
#define ESC 27
#define UP 72           /* the scan codes that follow a 0 from getch */
#define DOWN 80
#define KLEFT 75
#define KRIGHT 77

int sx[MAXLEN], sy[MAXLEN];     /* the snake, head first */
int len, dx, dy, fx, fy, score;

/* Draws c in colour at field position x, y (0-based). */
cell(x, y, c, colour) int x, y, c, colour;
{
    gotoxy(LEFT + 1 + x, TOP + 1 + y);
    textcolor(colour);
    putch(c);
}

/* 1 when the snake covers x, y. */
on_snake(x, y) int x, y;
{
    int i;
    for (i = 0; i < len; ++i)
        if (sx[i] == x && sy[i] == y)
            return 1;
    return 0;
}

/* New food in a free place. */
food()
{
    do {
        fx = rand() % W;
        fy = rand() % H;
    } while (on_snake(fx, fy));
    cell(fx, fy, '$', YELLOW);
}

wall()
{
    int i;
    textcolor(LIGHTBLUE);
    for (i = 0; i <= W + 1; ++i) {
        gotoxy(LEFT + i, TOP); putch('#');
        gotoxy(LEFT + i, TOP + H + 1); putch('#');
    }
    for (i = 1; i <= H; ++i) {
        gotoxy(LEFT, TOP + i); putch('#');
        gotoxy(LEFT + W + 1, TOP + i); putch('#');
    }
}

status()
{
    gotoxy(LEFT, 1);
    textcolor(WHITE);
    cprintf("SNAKE   score %d", score);
}

/* Reads the keys that wait: a cursor key turns the snake (not back onto
   itself); gives 0 to go on, 1 to stop. */
keys()
{
    int c;
    while (kbhit()) {
        c = getch();
        if (c == ESC || c == 'q' || c == 'Q' || c == -1)
            return 1;
        if (c == 0) {
            c = getch();
            if (c == UP && dy == 0) { dx = 0; dy = -1; }
            else if (c == DOWN && dy == 0) { dx = 0; dy = 1; }
            else if (c == KLEFT && dx == 0) { dx = -1; dy = 0; }
            else if (c == KRIGHT && dx == 0) { dx = 1; dy = 0; }
        }
        return 0;       /* one key a step */
    }
    return 0;
}

/* Moves the snake one step; gives 0 when it ran into something. */
step()
{
    int x, y, i, grow;
    x = sx[0] + dx;
    y = sy[0] + dy;
    if (x < 0 || x >= W || y < 0 || y >= H)
        return 0;
    grow = x == fx && y == fy;
    if (!grow)
        cell(sx[len - 1], sy[len - 1], ' ', BLACK);
    if (on_snake(x, y) && !(x == sx[len - 1] && y == sy[len - 1] && !grow))
        return 0;
    if (grow && len < MAXLEN)
        ++len;
    for (i = len - 1; i > 0; --i) {
        sx[i] = sx[i - 1];
        sy[i] = sy[i - 1];
    }
    cell(sx[0], sy[0], 'o', GREEN);
    sx[0] = x;
    sy[0] = y;
    cell(x, y, '@', LIGHTGREEN);
    if (grow) {
        ++score;
        status();
        food();
    }
    return 1;
}

main(argc, argv)
int argc, *argv;
{
    int ms, i;

    srand(argc > 1 ? atoi(argv[1]) : clock());
    ms = argc > 2 ? atoi(argv[2]) : 120;
    textbackground(BLACK);
    clrscr();
    wall();
    len = 3;
    for (i = 0; i < len; ++i) {
        sx[i] = W / 2 - i;
        sy[i] = H / 2;
        cell(sx[i], sy[i], i ? 'o' : '@', i ? GREEN : LIGHTGREEN);
    }
    dx = 1;
    dy = 0;
    status();
    food();
    while (!keys() && step())
        delay(ms);
    gotoxy(LEFT + W / 2 - 5, TOP + H / 2);
    textcolor(LIGHTRED | BLINK);
    cputs("GAME OVER");
    textattr(LIGHTGRAY);
    gotoxy(1, TOP + H + 3);
    exit(score);
}
