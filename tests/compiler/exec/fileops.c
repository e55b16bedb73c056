/* Streams beyond reading and writing in order: fwrite and fread of a binary
   file, fseek from each origin, ftell, rewind, ungetc, the update modes r+
   w+ a+, append, ferror on a stream opened only for reading, clearerr, and
   rename. */
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2

main()
{
  int fp;
  int i;
  int n;
  int c;
  int data[5];
  int back[5];
  char buf[40];
  for (i = 0; i < 5; i++) data[i] = i * 1000 - 1;
  fp = fopen("EXECF1.BIN", "wb");
  printf("w %d %d\n", fwrite(data, sizeof(int), 5, fp), ftell(fp));
  fclose(fp);
  fp = fopen("EXECF1.BIN", "rb");
  n = fread(back, sizeof(int), 5, fp);
  printf("r %d %d %d %d %d\n", n, back[0], back[4], ftell(fp), feof(fp));
  printf("more %d %d\n", fread(back, 2, 1, fp), feof(fp));
  printf("seek %d", fseek(fp, 4, SEEK_SET));
  printf(" %d %d", ftell(fp), fgetc(fp));
  fseek(fp, -2, SEEK_END);
  printf(" %d", ftell(fp));
  fseek(fp, -3, SEEK_CUR);
  printf(" %d\n", ftell(fp));
  rewind(fp);
  printf("rewind %d %d\n", ftell(fp), fgetc(fp));
  printf("unget %d %d", ungetc('Z', fp), ftell(fp));
  printf(" %d %d %d\n", fgetc(fp), ftell(fp), fgetc(fp));
  printf("error %d %d", ferror(fp), fputc('x', fp));
  printf(" %d", ferror(fp));
  clearerr(fp);
  printf(" %d\n", ferror(fp));
  fclose(fp);
  /* text stream: "\n" is CR LF in the file, and positions count bytes */
  fp = fopen("EXECF2.TXT", "w");
  fputs("one\ntwo\n", fp);
  printf("text %d\n", ftell(fp));
  fclose(fp);
  fp = fopen("EXECF2.TXT", "a");
  fputs("three\n", fp);
  fclose(fp);
  fp = fopen("EXECF2.TXT", "r+");
  fgets(buf, 40, fp);
  printf("r+ [%s] %d", buf, ftell(fp));
  fseek(fp, 0, SEEK_CUR);
  fputs("TWO", fp);
  fseek(fp, 0, SEEK_SET);
  n = fread(buf, 1, 39, fp);
  buf[n] = 0;
  printf(" %d\n%s", n, buf);
  fclose(fp);
  fp = fopen("EXECF2.TXT", "a+");
  fputs("four\n", fp);
  fseek(fp, 0, SEEK_SET);
  fgets(buf, 40, fp);
  printf("a+ [%s]", buf);
  fputs("five\n", fp);
  fseek(fp, -6, SEEK_END);
  fgets(buf, 40, fp);
  printf(" [%s]\n", buf);
  fclose(fp);
  fp = fopen("EXECF3.TXT", "w+");
  fprintf(fp, "%d %s\n", 42, "w+");
  rewind(fp);
  fgets(buf, 40, fp);
  printf("w+ [%s]", buf);
  fclose(fp);
  printf("rename %d %d", rename("EXECF3.TXT", "EXECF4.TXT"), fopen("EXECF3.TXT", "r"));
  fp = fopen("EXECF4.TXT", "rb");
  c = fgetc(fp);
  fclose(fp);
  printf(" %c %d\n", c, rename("NOSUCH.TXT", "EXECF5.TXT"));
  printf("modes %d %d\n", fopen("NOSUCH.TXT", "r+"), fopen("EXECF4.TXT", "q"));
  printf("%d %d %d\n", remove("EXECF1.BIN"), remove("EXECF2.TXT"), remove("EXECF4.TXT"));
}
