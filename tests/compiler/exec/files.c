/* File I/O on a real DOS file: buffered text streams (fopen, fputc, fputs,
   fprintf, fgetc, fgets, fclose), the raw handle calls (creat, open, write,
   read, close), binary streams, and a missing file. */
#define EOF -1

main()
{
  int fp;
  int fd;
  int c;
  int n;
  int i;
  char line[40];
  char raw[8];
  fp = fopen("EXECT1.TXT", "w");
  if (fp == 0) {
    puts("cannot create");
    exit(1);
  }
  fputs("first line\n", fp);
  for (i = 0; i < 3; i++) fputc('a' + i, fp);
  fputc('\n', fp);
  fprintf(fp, "%d-%s\n", 77, "x");
  for (i = 0; i < 300; i++) fputc('0' + i % 10, fp);
  fputc('\n', fp);
  printf("close %d\n", fclose(fp));
  fp = fopen("EXECT1.TXT", "r");
  fgets(line, 40, fp);
  printf("%s", line);
  fgets(line, 40, fp);
  printf("%s", line);
  fgets(line, 40, fp);
  printf("%s", line);
  n = 0;
  while ((c = fgetc(fp)) != EOF) n++;
  printf("%d %d\n", n, feof(fp));
  fclose(fp);
  fd = open("EXECT1.TXT", 0);
  n = read(fd, raw, 8);
  raw[n] = 0;
  close(fd);
  printf("%d [%s]\n", n, raw);
  fd = open("EXECT1.TXT", 0);
  read(fd, raw, 8);
  read(fd, raw, 8);
  close(fd);
  printf("%d %d %d\n", raw[3], raw[4], raw[5]);
  fd = creat("EXECT2.BIN");
  printf("%d\n", write(fd, "A\nB", 3));
  close(fd);
  fp = fopen("EXECT2.BIN", "rb");
  while ((c = fgetc(fp)) != EOF) printf("%d ", c);
  printf("\n");
  fclose(fp);
  fp = fopen("EXECT2.BIN", "r");
  while ((c = fgetc(fp)) != EOF) printf("%d ", c);
  printf("\n");
  fclose(fp);
  printf("%d %d\n", fopen("NOSUCH.TXT", "r"), open("NOSUCH.TXT", 0));
  printf("%d %d\n", remove("EXECT1.TXT"), remove("EXECT2.BIN"));
  printf("%d\n", fopen("EXECT1.TXT", "r"));
}
