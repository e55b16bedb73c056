/* Pointer arithmetic scales by the element size; the difference of two int
   pointers counts elements, of char pointers bytes. */
int a[5];
char s[6];

main()
{
  int *p;
  int *q;
  char *cp;
  char *cq;
  int i;
  for (i = 0; i < 5; i++) a[i] = i * 10;
  p = a;
  q = p + 3;
  printf("%d %d %d\n", *p, *q, q - p);
  printf("%d\n", *(p + 4));
  p++;
  printf("%d %d\n", *p, p[2]);
  (*p)++;
  printf("%d\n", a[1]);
  *p++ = 99;
  printf("%d %d\n", a[1], *p);
  q = &a[4];
  printf("%d %d\n", q - p, (q - p) + 1);
  cp = s;
  cq = &s[5];
  printf("%d\n", cq - cp);
  strcpy(s, "abcde");
  cp = s + 1;
  printf("%c %c\n", *cp, cp[2]);
  p = a;
  i = 2;
  printf("%d %d\n", *(p + i), *(i + p));
  --p;
  printf("%d\n", p[1]);
  printf("%d\n", &a[3] - &a[1]);
  p = &a[2];
  *p-- = 7;
  printf("%d %d\n", a[2], *p);
  cp = s;
  *cp++ = 'X';
  *++cp = 'Y';
  printf("%s\n", s);
}
