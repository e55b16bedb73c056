/* sizeof of types, variables, pointers and arrays is a constant. */
int i;
char c;
int *ip;
char *cp;
int ia[7];
char ca[9];
unsigned u;
unsigned char uc;

main()
{
  int li;
  char lca[3];
  int la[4];
  printf("%d %d %d %d\n", sizeof(int), sizeof(char), sizeof(unsigned), sizeof(unsigned char));
  printf("%d %d\n", sizeof(char *), sizeof(int *));
  printf("%d %d %d %d\n", sizeof i, sizeof c, sizeof(ip), sizeof cp);
  printf("%d %d %d %d\n", sizeof(ia), sizeof(ca), sizeof u, sizeof uc);
  /* sizeof an array counts its whole storage, not a pointer to it: 3 chars give 3, and 4 ints of 2
     bytes give 8. */
  printf("%d %d %d\n", sizeof li, sizeof(lca), sizeof(la));
  /* Total size over element size gives the element count: 14 / 2 = 7. */
  printf("%d\n", sizeof(ia) / sizeof(int));
}
