/* Reading a stream where the buffer's edges and the text mode meet: a CR LF
   split by the end of the 128-byte buffer, CR CR LF and a CR that ends the
   file, Ctrl-Z in the middle of a buffer (the end of a text stream, and it
   stays ended; a binary stream reads on), through fgetc, getc, fgets (lines
   longer than the buffer, pieces cut by the size, a line that starts at a
   CR) and fread; ungetc before getc and fgets; and the standard input read
   by getchar and fgets after output without "\n": what the standard output
   holds comes out first, before the byte that write sends at once. */
#define EOF -1

int fp;
char buf[160];
char line[160];
char pair[20];

/* Writes the first n bytes of buf as the binary file name. */
put(name, n) char *name; int n;
{
  fp = fopen(name, "wb");
  fwrite(buf, 1, n, fp);
  fclose(fp);
}

/* Reads the file name to its end, with getc when how is 1, else fgetc:
   the number of characters, then each one below 32 (and the one at 128)
   with its index, then feof and one more read. */
scan(name, mode, how) char *name; char *mode; int how;
{
  int c;
  int n;
  fp = fopen(name, mode);
  n = 0;
  printf("%s %s:", name, mode);
  while (1) {
    c = how == 1 ? getc(fp) : fgetc(fp);
    if (c == EOF) break;
    if (c < 32 || n == 128) printf(" %d@%d", c, n);
    n++;
  }
  printf(" n=%d eof=%d %d\n", n, feof(fp), fgetc(fp));
  fclose(fp);
}

/* Reads the file name to its end with fgets(line, size, ...): the length of
   each piece, its last character, then feof. */
lines(name, mode, size) char *name; char *mode; int size;
{
  int n;
  fp = fopen(name, mode);
  printf("fgets %s %s %d:", name, mode, size);
  while (fgets(line, size, fp)) {
    n = strlen(line);
    printf(" %d/%d", n, line[n - 1]);
  }
  printf(" eof=%d\n", feof(fp));
  fclose(fp);
}

main()
{
  int i;
  int c;
  int n;
  /* 127 letters, CR at 127 and LF at 128: the CR ends the first buffer. */
  for (i = 0; i < 127; i++) buf[i] = 'a' + i % 26;
  buf[127] = 13;
  buf[128] = 10;
  buf[129] = 'x';
  buf[130] = 13;
  buf[131] = 13;
  buf[132] = 10;
  buf[133] = 'y';
  buf[134] = 13;
  put("TEXTR1.DAT", 135);
  scan("TEXTR1.DAT", "r", 0);
  scan("TEXTR1.DAT", "r", 1);
  scan("TEXTR1.DAT", "rb", 0);
  lines("TEXTR1.DAT", "r", 160);
  lines("TEXTR1.DAT", "rb", 160);
  lines("TEXTR1.DAT", "r", 50);
  /* fgets where the next byte is CR and the byte before the line is "\n". */
  fp = fopen("TEXTR1.DAT", "r");
  fgets(line, 160, fp);
  c = fgetc(fp);
  pair[0] = 10;
  printf("fgets after %c: %d", c, fgets(pair + 1, 10, fp) == pair + 1);
  printf(" %d %d\n", pair[1], pair[2]);
  fclose(fp);
  fp = fopen("TEXTR1.DAT", "r");
  n = fread(line, 1, 160, fp);
  printf("fread %d %d %d %d\n", n, line[126], line[127], line[128]);
  fclose(fp);

  /* Ctrl-Z at 2, then more bytes in the same buffer. */
  buf[0] = 'a';
  buf[1] = 'b';
  buf[2] = 26;
  buf[3] = 'c';
  buf[4] = 13;
  buf[5] = 10;
  put("TEXTR2.DAT", 6);
  scan("TEXTR2.DAT", "r", 0);
  scan("TEXTR2.DAT", "r", 1);
  scan("TEXTR2.DAT", "rb", 1);
  lines("TEXTR2.DAT", "r", 160);
  lines("TEXTR2.DAT", "rb", 3);

  /* ungetc between reads from the buffer. */
  fp = fopen("TEXTR1.DAT", "r");
  c = getc(fp);
  printf("ungetc %c", c);
  printf(" %c", ungetc('Z', fp));
  printf(" %c", getc(fp));
  printf(" %c", fgetc(fp));
  ungetc('Y', fp);
  ungetc('X', fp);
  printf(" %c", getc(fp));
  printf(" %c", getc(fp));
  ungetc('W', fp);
  fgets(line, 5, fp);
  printf(" %s", line);
  printf(" %d %c\n", ungetc(EOF, fp), getc(fp));
  fclose(fp);

  /* The standard input: "12" CR LF "ab" CR LF "3". */
  c = getchar();
  printf("[%c", c);
  c = getchar();
  write(1, "|", 1);
  printf("%c]\n", c);
  c = getchar();
  write(1, "|", 1);
  printf("%d<", c);
  fgets(line, 3, 0);
  write(1, "|", 1);
  printf("%s", line);
  c = getchar();
  write(1, "|", 1);
  printf("%d", c);
  c = getchar();
  write(1, "|", 1);
  printf("%c", c);
  c = getchar();
  write(1, "|", 1);
  printf("%d %d\n", c, feof(0));
  printf("%d %d\n", remove("TEXTR1.DAT"), remove("TEXTR2.DAT"));
}
