/* char is a signed byte, unsigned char is not; a store into a char keeps the
   low byte. */
char c;
unsigned char uc;
char s[4];

show(v) int v;
{
  printf("%d ", v);
}

main()
{
  char lc;
  unsigned char luc;
  c = 200;
  uc = 200;
  printf("%d %d\n", c, uc);
  lc = 255;
  luc = 255;
  printf("%d %d\n", lc, luc);
  printf("%d %d\n", c == -56, uc == 200);
  c = 127;
  c++;
  printf("%d\n", c);
  uc = 255;
  uc++;
  printf("%d\n", uc);
  s[0] = 250;
  s[1] = 5;
  show(s[0]);
  show(s[1]);
  show(s[0] + s[1]);
  printf("\n");
  c = 300;
  printf("%d\n", c);
  lc = -129;
  printf("%d\n", lc);
  printf("%d\n", 'a' - 'A');
  printf("%c%c%c\n", 72, 'i', 33);
  luc = 0x1FF;
  printf("%d %d\n", luc, luc + 1);
}
