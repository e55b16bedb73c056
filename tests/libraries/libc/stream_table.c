/* File streams: ftell on append streams before and after a flush, what
   fgets does with the sizes 1, 0 and below, fread of a binary stream,
   fwrite and fputs of runs, and reading back what was written; the host's C library must agree. The
   files live in the current directory. No "\n" goes into a file read by
   position: a DOS text stream writes CR LF for it. */
#ifdef HOST
#include <stdio.h>
#include <string.h>
#define STREAM FILE *
#else
#include "stdio.h"
#define STREAM int
#endif

STREAM f;
char buf[40];
char big[300];
char got[300];
int i;
int c;
int k;

/* Prints the whole file name, as a binary stream reads it. */
show(name) char *name;
{
  STREAM g;
  int c;
  g = fopen(name, "rb");
  printf("[");
  while ((c = fgetc(g)) != EOF) printf("%c", c);
  printf("]\n");
  fclose(g);
}

main()
{
  f = fopen("APPEND.DAT", "wb");
  fputs("0123456789", f);
  fclose(f);
  /* "a": at the end from the start; the bytes not yet written out count. */
  f = fopen("APPEND.DAT", "ab");
  printf("ab %ld", ftell(f));
  fputs("ab", f);
  printf(" %ld", ftell(f));
  fflush(f);
  printf(" %ld", ftell(f));
  fputs("c", f);
  printf(" %ld\n", ftell(f));
  fclose(f);
  f = fopen("APPEND.DAT", "a");
  printf("a %ld", ftell(f));
  fputs("xyz", f);
  printf(" %ld\n", ftell(f));
  fclose(f);
  /* "a+": reading starts at 0, writing goes to the end. */
  f = fopen("APPEND.DAT", "a+b");
  fputs("PQ", f);
  printf("a+b %ld", ftell(f));
  fseek(f, 3, SEEK_SET);
  printf(" %c", fgetc(f));
  printf(" %ld", ftell(f));
  fseek(f, 0, SEEK_END);
  fputs("R", f);
  printf(" %ld\n", ftell(f));
  fclose(f);
  show("APPEND.DAT");

  f = fopen("LINES.TXT", "w");
  fputs("ab\ncd\n", f);
  fclose(f);
  f = fopen("LINES.TXT", "r");
  /* Size 1: only the ending zero byte, nothing read, and buf comes back. */
  strcpy(buf, "XYZ");
  printf("%d [%s]", fgets(buf, 1, f) == buf, buf);
  /* Size 0 and below: nothing stored, no pointer. */
  strcpy(buf, "XYZ");
  printf(" %d [%s]", fgets(buf, 0, f) == 0, buf);
  printf(" %d [%s]", fgets(buf, -1, f) == 0, buf);
  printf(" %d [%s]", fgets(buf, 2, f) == buf, buf);
  printf(" %d [%s]", fgets(buf, 40, f) == buf, buf);
  printf(" %d [%s]", fgets(buf, 3, f) == buf, buf);
  printf(" %d [%s]", fgets(buf, 40, f) == buf, buf);
  printf(" %d\n", fgets(buf, 40, f) == 0);
  fclose(f);
  /* fread of a binary stream: within the first buffer, after ungetc and
     across two ends of the buffer, the last item cut short, then nothing. */
  for (i = 0; i < 300; i++) big[i] = i * 37 + 11;
  f = fopen("BLOCK.DAT", "wb");
  k = fwrite(big, 3, 100, f);
  printf("fwrite %d", k);
  fclose(f);
  f = fopen("BLOCK.DAT", "rb");
  k = fread(got, 1, 100, f);
  printf(" %d", k);
  c = fgetc(f);
  printf(" %d %d", c, ungetc(c, f));
  k = fread(got + 100, 50, 3, f);
  printf(" %d %ld", k, ftell(f));
  k = fread(got + 250, 7, 10, f);
  printf(" %d", k);
  k = fread(got, 1, 10, f);
  printf(" %d %d", k, feof(f) != 0);
  printf(" %d\n", memcmp(got, big, 300));
  fclose(f);
  /* fwrite and fputs in runs: across the buffer's end, with "\n" and NUL
     bytes in a binary stream, after a read of an update stream (the write
     goes where the read stopped), of nothing, and to a stream that cannot
     be written. */
  for (i = 0; i < 299; i++) got[i] = 'a' + i % 26;
  got[299] = 0;
  got[150] = '\n';
  f = fopen("RUNS.DAT", "wb");
  printf("runs %d", fputs(got, f) != EOF);
  printf(" %d", fwrite(big, 7, 40, f));
  printf(" %d %d", fwrite(big, 0, 5, f), fwrite(big, 5, 0, f));
  printf(" %d %d", fputs("", f) != EOF, fwrite(big + 280, 1, 20, f));
  printf(" %ld", ftell(f));
  fclose(f);
  f = fopen("RUNS.DAT", "rb");
  k = fread(got, 1, 299, f);
  printf(" %d %d", k, got[150]);
  k = fread(buf, 1, 40, f);
  printf(" %d %d", k, memcmp(buf, big, 40));
  fclose(f);
  f = fopen("RUNS.DAT", "r+b");
  k = fread(buf, 1, 10, f);
  fseek(f, 0, SEEK_CUR);
  printf(" %d %d", k, fwrite("XYZ", 1, 3, f));
  fseek(f, 0, SEEK_CUR);
  k = fputs("Q", f) != EOF;
  printf(" %d %ld", k, ftell(f));
  fclose(f);
  f = fopen("RUNS.DAT", "rb");
  k = 0;
  i = 0;
  while ((c = fgetc(f)) != EOF) {
    if (i >= 8 && i < 16) printf(" %c", c);
    k = (k * 31 + c) & 32767;
    i++;
  }
  printf(" n=%d sum=%d\n", i, k);
  fseek(f, 0, SEEK_SET);
  printf("read-only %d %d", fwrite(big, 1, 10, f), fputs("abc", f));
  printf(" %d\n", fgetc(f));
  fclose(f);
  remove("RUNS.DAT");
  remove("BLOCK.DAT");
  remove("APPEND.DAT");
  remove("LINES.TXT");
  return 0;
}
