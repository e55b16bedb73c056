/* hilo: a keyboard game. I think of a number from 1 to 100 and you have ten
   tries to find it: type a guess and press Enter (Backspace takes back a
   digit), and I answer higher or lower. Esc or Q gives up, and so does the
   end of the input when it comes from a file.

       HILO [SEED]

   The keys are read one at a time with getch, which does not echo them: the
   game echoes the digits itself. A SEED plays the same game again; without
   one the clock picks the game. Run it in a window with
   mivo-dos run --window hilo.c; the exit status is the number of tries, 0
   when the number was not found. */

#include <stdio.h>

#define TRIES 10
#define ESC 27
#define BACKSPACE 8

/* Reads a guess: digits echoed as typed, up to 3 of them, until Enter.
   Gives the number (0 for none), or -1 when the player gives up. */
guess()
{
    int c, n, digits;

    n = digits = 0;
    for (;;) {
        c = getch();
        if (c == '\15' || c == '\n') {   /* Enter: CR from the keyboard, LF from a file */
            putchar('\n');
            return n;
        }
        if (c == EOF || c == ESC || c == 'q' || c == 'Q')
            return -1;
        if (c == BACKSPACE && digits > 0) {
            printf("\b \b");
            n = n / 10;
            --digits;
        } else if (c >= '0' && c <= '9' && digits < 3) {
            putchar(c);
            n = n * 10 + c - '0';
            ++digits;
        }
    }
}

main(argc, argv)
int argc, *argv;
{
    int secret, try, n;

    srand(argc > 1 ? atoi(argv[1]) : clock());
    secret = rand() % 100 + 1;
    printf("I am thinking of a number from 1 to 100.\n");
    for (try = 1; try <= TRIES; ++try) {
        printf("Try %2d of %d: ", try, TRIES);
        n = guess();
        if (n < 0)
            break;
        if (n == secret) {
            printf("Yes, %d! Found in %d %s.\n", n, try, try == 1 ? "try" : "tries");
            exit(try);
        }
        if (n < 1 || n > 100)
            printf("  from 1 to 100, please\n");
        else
            printf("  %s\n", n < secret ? "higher" : "lower");
    }
    printf("\nIt was %d.\n", secret);
    exit(0);
}
