/* wc: counts the lines, words and characters of the files named on the
   command line, with a total line when there are several:

       WC FILE...

   A word is a run of characters other than blanks, tabs and line ends.
   The files are read as text, so a CR LF line end counts as one character.
   The counts are unsigned: they go up to 65535, then wrap.
   A file that cannot be opened is reported and the status is then 1. */

#include <stdio.h>

unsigned lines, words, chars;   /* of the current file */
unsigned tlines, twords, tchars; /* of all files */

/* Counts one open file into lines, words and chars. */
count(fp)
int fp;
{
    int c, inword;

    lines = words = chars = inword = 0;
    while ((c = fgetc(fp)) != EOF) {
        ++chars;
        if (c == '\n')
            ++lines;
        if (c == ' ' || c == '\t' || c == '\n')
            inword = 0;
        else if (!inword) {
            inword = 1;
            ++words;
        }
    }
}

main(argc, argv)
int argc, *argv;
{
    int i, fp, status;

    if (argc < 2) {
        fputs("usage: WC FILE...\n", stderr);
        exit(2);
    }
    status = 0;
    for (i = 1; i < argc; ++i) {
        if ((fp = fopen(argv[i], "r")) == 0) {
            fprintf(stderr, "WC: cannot open %s\n", argv[i]);
            status = 1;
            continue;
        }
        count(fp);
        fclose(fp);
        printf("%7u %7u %7u %s\n", lines, words, chars, argv[i]);
        tlines += lines;
        twords += words;
        tchars += chars;
    }
    if (argc > 2)
        printf("%7u %7u %7u total\n", tlines, twords, tchars);
    exit(status);
}
