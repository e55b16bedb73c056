/* Standard input redirected from a file: getchar drops the CR of each CR LF
   and gives EOF at the end; fgets reads a line. */
#define EOF -1

main()
{
  int c;
  int lines;
  int chars;
  char buf[20];
  fgets(buf, 20, 0);
  printf("first: %s", buf);
  lines = 0;
  chars = 0;
  while ((c = getchar()) != EOF) {
    if (c == '\n') lines++;
    else chars++;
    putchar(toupper(c));
  }
  printf("%d %d %d\n", lines, chars, getchar());
}
