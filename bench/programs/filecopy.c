/* The benchmark's file program, in the C that both mivo and bcc take: copies
   a text file four times over into a new one a character at a time (getc
   and putc), then reads the copy back with fgetc and prints its lines, words
   and characters. Its input is this source file. */
#include <stdio.h>

main()
{
    int in, out, c, pass, inword;
    unsigned lines, words, chars;

    out = fopen("COPY.TXT", "w");
    for (pass = 0; pass < 4; ++pass) {
        in = fopen("FILECOPY.C", "r");
        if (in == 0) {
            printf("cannot open FILECOPY.C\n");
            exit(1);
        }
        while ((c = getc(in)) != EOF)
            putc(c, out);
        fclose(in);
    }
    fclose(out);

    in = fopen("COPY.TXT", "r");
    lines = words = chars = inword = 0;
    while ((c = fgetc(in)) != EOF) {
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
    fclose(in);
    printf("%u lines, %u words, %u characters\n", lines, words, chars);
    exit(unlink("COPY.TXT") != 0);
}
