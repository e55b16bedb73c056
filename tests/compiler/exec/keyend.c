/* The keyboard calls at the end of a redirected standard input: getch and
   getche give EOF, kbhit gives 0, however often they are asked; before it,
   each key comes once. A loop that reads keys until EOF ends. */
#define EOF -1

main()
{
  int c, n;
  n = 0;
  while (kbhit() && (c = getch()) != EOF) {
    printf("%c", c);
    ++n;
  }
  printf(" %d keys\n", n);
  printf("%d %d %d %d\n", getch(), getche(), kbhit(), getch());
}
