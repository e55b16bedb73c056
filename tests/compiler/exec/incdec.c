/* ++ and --, before and after, on locals, globals, array elements and through
   pointers; a pointer steps by its element size. */
int g;
int a[4];
char s[4];
int *gp;

main()
{
  int x;
  int y;
  int *p;
  char *cp;
  x = 5;
  y = x++;
  printf("%d %d\n", x, y);
  y = ++x;
  printf("%d %d\n", x, y);
  y = x--;
  printf("%d %d\n", x, y);
  y = --x;
  printf("%d %d\n", x, y);
  g = 10;
  printf("%d ", g++);
  printf("%d ", g);
  printf("%d ", --g);
  g--;
  printf("%d\n", g);
  a[2] = 7;
  a[2]++;
  ++a[2];
  printf("%d %d\n", a[2]--, a[2]);
  p = a;
  p++;
  ++p;
  printf("%d\n", p - a);
  *p += 1;
  (*p)--;
  printf("%d\n", *p);
  cp = s;
  cp++;
  printf("%d\n", cp - s);
  s[1] = 'x';
  (*cp)++;
  printf("%c\n", s[1]);
  gp = a;
  gp++;
  gp++;
  printf("%d\n", *gp);
  printf("%d\n", *gp--);
  printf("%d\n", gp - a);
}
