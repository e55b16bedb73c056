/* Global and local arrays of ints and chars, passed to functions and measured
   with sizeof. */
int g[10];
char name[8];

sum(v, n) int *v; int n;
{
  int s;
  s = 0;
  while (n--) s += *v++;
  return s;
}

main()
{
  int loc[5];
  char lc[6];
  int i;
  for (i = 0; i < 10; i++) g[i] = i + 1;
  printf("%d\n", sum(g, 10));
  for (i = 0; i < 5; i++) loc[i] = g[9 - i];
  printf("%d %d %d\n", loc[0], loc[4], sum(loc, 5));
  lc[0] = 'o';
  lc[1] = 'k';
  lc[2] = 0;
  printf("%s %d\n", lc, strlen(lc));
  printf("%d %d %d\n", sizeof(g), sizeof(loc), sizeof(lc));
  printf("%d %d\n", sizeof(name), sizeof name);
  i = 3;
  g[i] = g[i + 1] * 2;
  printf("%d\n", g[3]);
  printf("%d\n", g[g[0]]);
  name[7] = 'y';
  printf("%d %d\n", name[0], name[7]);
}
