/* continue in a do loop goes to the loop's condition, which advances the
   pointer: the loop ends. Also through a nested while and a switch. */
main()
{
  char *p;
  int n;
  int skipped;
  int i;
  p = "abcabba";
  n = 0;
  skipped = 0;
  do {
    if (*p != 'b') {
      skipped++;
      continue;
    }
    n++;
  } while (*p++);
  i = 0;
  do {
    switch (i) {
    case 2:
      continue;
    }
    while (0) continue;
    n = n + 10;
  } while (++i < 4);
  printf("%d %d\n", n, skipped);
}
