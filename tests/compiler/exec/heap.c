/* malloc and free in the memory between the data and the stack: blocks do not
   overlap, a freed block is used again, neighbouring free blocks join, and
   when the memory is used up malloc gives 0. */
main()
{
  char *a;
  char *b;
  char *c;
  char *d;
  int *w;
  int i;
  int n;
  a = malloc(10);
  b = malloc(20);
  c = malloc(1);
  printf("%d %d %d\n", a != 0, b - a >= 10, c - b >= 20);
  memset(a, 'a', 10);
  memset(b, 'b', 20);
  *c = 'c';
  printf("%c%c%c %c\n", a[9], b[0], b[19], *c);
  free(b);
  d = malloc(16);
  printf("%d\n", d == b);
  free(d);
  free(a);
  d = malloc(30);
  printf("%d\n", d == a);
  w = malloc(100 * sizeof(int));
  for (i = 0; i < 100; i++) w[i] = i * i;
  printf("%d %d\n", w[10], w[99]);
  free(w);
  free(0);
  n = 0;
  while (malloc(1000)) n++;
  printf("%d\n", n > 10 && n < 65);
  printf("%d\n", malloc(1) != 0);
}
