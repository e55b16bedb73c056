/* Global variables with constant initializers: lists, zero fill, strings in
   char arrays and behind char pointers, folded constant expressions. */
int x = 5;
int y;
int a[4] = {1, 2, -3};
char s[8] = "abc";
char t[] = "hello";
char *p = "ptr";
unsigned u = 40000;
int neg = -300;
char c = 'Z';
char bytes[3] = {200, 100, -1};
int k = 2 * 3 + 1;
int m = 'a', n = 0x7FFF, o;
char *empty;

main()
{
  printf("%d %d\n", x, y);
  printf("%d %d %d %d\n", a[0], a[1], a[2], a[3]);
  printf("%s %d %d\n", s, s[3], s[7]);
  printf("%s %s\n", t, p);
  printf("%s\n", p + 1);
  printf("%u %d %c\n", u, neg, c);
  printf("%d %d %d\n", bytes[0], bytes[1], bytes[2]);
  printf("%d %d %d %d\n", k, m, n, o);
  printf("%d\n", empty == 0);
  x = x + a[1];
  printf("%d\n", x);
  p = t;
  printf("%c\n", p[4]);
}
