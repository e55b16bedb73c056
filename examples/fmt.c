/* fmt: fills the text on standard input into lines of at most WIDTH
   characters (default 40), each line numbered and shown between bars, with
   the number of words on it at the right:

       FMT [WIDTH] <TEXT

   An empty line ends a paragraph; a word longer than the width stands on a
   line of its own. The end shows how many words and lines there were. */

#include <stdio.h>
#define MAXW 70

char line[MAXW + 1];     /* the line being filled */
int len;                 /* its length */
int nwords;              /* words on it */
int width;
int lineno, total;

/* Writes the line being filled, if any, and empties it. */
flush()
{
    if (len == 0)
        return;
    line[len] = 0;
    printf("%3d |%-*s| %2d\n", ++lineno, width, line, nwords);
    len = nwords = 0;
}

/* Adds the word w of n characters. */
addword(w, n)
char *w;
int n;
{
    if (len > 0 && len + 1 + n > width)
        flush();
    if (len > 0)
        line[len++] = ' ';
    while (n-- > 0 && len < MAXW)
        line[len++] = *w++;
    ++nwords;
    ++total;
}

main(argc, argv)
int argc, *argv;
{
    char word[MAXW + 1];
    int c, n, newlines;

    width = 40;
    if (argc > 1)
        width = atoi(argv[1]);
    if (width < 10 || width > MAXW) {
        printf("FMT: the width must be 10 to %d\n", MAXW);
        exit(2);
    }
    n = newlines = 0;
    while ((c = getchar()) != EOF) {
        if (c == ' ' || c == '\t' || c == '\n') {
            if (n > 0)
                addword(word, n);
            n = 0;
            if (c == '\n' && ++newlines == 2)
                flush();
            if (c != '\n')
                newlines = 0;
            continue;
        }
        newlines = 0;
        if (n < MAXW)
            word[n++] = c;
    }
    if (n > 0)
        addword(word, n);
    flush();
    printf("%d words, %d lines\n", total, lineno);
}
