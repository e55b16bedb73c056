/* A table of printf formats whose output must equal the host C library's.
   Values stay within 16 bits; on the host, L() makes the long that %l
   expects. The output goes out in runs (the literal text between
   conversions, each part of a field), gathered into pieces of at most 80
   bytes, so the table also has runs and fields longer than those and than
   the stream buffer (128 bytes), "\n" inside them, snprintf cut at every
   place of a field and at the ends of the pieces, a file stream,
   and write() to the standard output after a "\n" (which sends what came
   before it) and after text without one (which waits): the host's standard
   output is line-buffered for that. */
#ifdef HOST
#include <stdio.h>
#include <unistd.h>
#define L(x) ((long)(x))
#define H(x) ((short)(x))
#define STREAM FILE *
#endif
#ifndef HOST
#define STREAM int
L(x) int x;
{
  return x;
}
H(x) int x;
{
  return x;
}
#endif

char big[400];
char out[700];

/* 300 letters, a "\n" after every 60th when nl is set. */
letters(nl) int nl;
{
  int i;
  for (i = 0; i < 300; i++) big[i] = 'a' + i % 26;
  big[300] = 0;
  if (nl)
    for (i = 59; i < 300; i = i + 60) big[i] = '\n';
}

main()
{
  char buf[64];
  int n;
  int i;
  int c;
  STREAM f;
#ifdef HOST
  setvbuf(stdout, 0, _IOLBF, 0);
#endif
  printf("[%d][%i][%u][%x][%X][%o]\n", -123, 456, 65535, 48879, 48879, 511);
  printf("[%5d][%-5d][%05d][%+d][%+d][% d][% d]\n", 42, 42, -42, 7, -7, 7, -7);
  printf("[%+5d][%-+5d][% 05d][%+05d][%-05d]\n", 3, 3, 3, -3, 3);
  printf("[%.3d][%.0d][%.0d][%5.3d][%-5.3d][%05.3d]\n", 7, 0, 5, -7, 7, 7);
  printf("[%#x][%#X][%#o][%#o][%#x][%#.3o][%#5x]\n", 255, 255, 8, 0, 0, 8, 10);
  printf("[%*d][%-*d][%*d][%.*d][%*.*d]\n", 6, 1, 6, 2, -6, 3, 4, 5, 7, 3, 9);
  printf("[%-*s][%d]\n", 5, "ab", 7);
  printf("[%.2s][%.*s][%8.3s][%-8.3s][%.0s][%.10s]\n", "abcdef", 3, "abcdef", "abcdef",
         "abcdef", "xyz", "short");
  printf("[%c][%3c][%-3c][%%][%5%]\n", 'a', 'b', 'c');
  printf("[%hd][%hu][%hx][%ld][%lu][%lx][%li]\n", H(-5), H(6), H(255), L(-70), L(80),
         L(4095), L(-9));
  printf("[%y][%d]\n", 5);
  printf("[%-5y][%d][%#w]\n", 6);
  printf("[%u][%d][%x][%o][%.0u]\n", 0, 0, 0, 0, 0);
  printf("[%d][%d][%u][%5u][%-7x]\n", 32767, -32767, 32768, 65535, 65535);
  printf("[%s][%10s][%-10s]\n", "", "right", "left");
  n = printf("count %d%s\n", 12, "x");
  printf("%d\n", n);
  n = sprintf(buf, "%05d|%-4s|%#x", 12, "ab", 171);
  printf("[%s] %d\n", buf, n);
  n = snprintf(buf, 8, "%s-%d", "abcdef", 1234);
  printf("[%s] %d\n", buf, n);
  n = snprintf(buf, 1, "%d", 5);
  printf("[%s] %d\n", buf, n);
  buf[0] = 'q';
  buf[1] = 0;
  n = snprintf(buf, 0, "%d", 12345);
  printf("[%s] %d\n", buf, n);
  n = snprintf(buf, 64, "%3d%%", 50);
  printf("[%s] %d\n", buf, n);
  for (i = 0; i <= 20; i++) {
    buf[0] = '#';
    buf[1] = 0;
    n = snprintf(buf, i, "ab%5.3d|%-4s|%#x%%", -7, "xy", 255);
    printf("%d [%s] %d\n", i, buf, n);
  }
  letters(0);
  n = printf(big);
  printf("|%d\n", n);
  letters(1);
  n = printf(big);
  printf("|%d\n", n);
  big[150] = '%';
  big[151] = 'd';
  n = printf(big, -77);
  printf("|%d\n", n);
  letters(0);
  n = printf("[%200d]\n[%-150s]\n[%0140d]\n[%.135d]\n[%*s][%-33c]\n", 5, "ab", -3, 9, 33,
             "x", 'c');
  printf("%d\n", n);
  n = printf("[%s]\n[%.130s]\n[%140.20s]\n[%-129.129s]\n", big, big, big, big);
  printf("%d\n", n);
  n = sprintf(out, "%s|%-150d|%+40d%s", big, 3, 4, "end");
  printf("[%s] %d\n", out, n);
  n = snprintf(out, 200, "%-150d|%s", 6, big);
  printf("[%s] %d\n", out, n);
  for (i = 76; i < 380; i = i + (i < 90 ? 1 : 37)) {
    n = snprintf(out, i, "%-70d|%s|%5d", 8, big, 99);
    printf("%d %d [%s]\n", i, n, out + i - 7);
  }
  printf("one\ntwo");
  write(1, "X", 1);
  printf(" three\nfour %d\nfive", 4);
  write(1, "Y", 1);
  printf("\n");
  write(1, "Z", 1);
  printf("\n");
  letters(1);
  f = fopen("PF.TXT", "w");
  n = fprintf(f, "%s\n%-140d|\n%s", big, 12, "tail");
  fclose(f);
  f = fopen("PF.TXT", "r");
  while ((c = fgetc(f)) != -1) putchar(c);
  fclose(f);
  printf("|%d\n", n);
  return 0;
}
