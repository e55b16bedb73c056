/* while, do and for, with break and continue in each, and for with empty
   clauses. */
main()
{
  int i;
  int j;
  int n;
  i = 0;
  while (i < 10) {
    i++;
    if (i == 3) continue;
    if (i == 7) break;
    printf("%d", i);
  }
  printf("\n");
  i = 0;
  do {
    i = i + 2;
    if (i == 4) continue;
    printf("%d ", i);
  } while (i < 10);
  printf("\n");
  n = 0;
  for (i = 0; i < 5; i++)
    for (j = 0; j < 5; j++) {
      if (j > i) break;
      if (j == 1) continue;
      n++;
    }
  printf("%d\n", n);
  i = 0;
  for (;;) {
    if (++i > 4) break;
  }
  printf("%d\n", i);
  for (i = 0, j = 10; i < j; i++, j--);
  printf("%d %d\n", i, j);
  i = 5;
  while (i--)
    ;
  printf("%d\n", i);
  do i++; while (i < 3);
  printf("%d\n", i);
}
