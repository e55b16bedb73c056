/* switch: fall-through, default in the middle, a case after default, no match
   without default, duplicate values (the first wins), nested switches, break
   and continue inside a switch in a loop. */
kind(n) int n;
{
  switch (n) {
    case 1:
      return 10;
    case 2:
    case 3:
      return 20;
    default:
      return 99;
    case -5:
      return 50;
    case 4:
      n = n * 100;
    case 5:
      return n + 1;
  }
}

nomatch(n) int n;
{
  int r;
  r = 7;
  switch (n) {
    case 1:
      r = 1;
  }
  return r;
}

first(n) int n;
{
  switch (n) {
    case 8:
      return 1;
    case 8:
      return 2;
  }
  return 0;
}

nested(a, b) int a; int b;
{
  switch (a) {
    case 1:
      switch (b) {
        case 1:
          return 11;
        case 2:
          break;
        default:
          return 19;
      }
      return 12;
    case 2:
      switch (b) {
        case 1:
          return 21;
      }
    default:
      return 90 + b;
  }
}

main()
{
  int i;
  int n;
  for (i = -5; i <= 6; i++) printf("%d ", kind(i));
  printf("\n");
  printf("%d %d %d\n", nomatch(0), nomatch(1), first(8));
  printf("%d %d %d %d %d %d\n", nested(1, 1), nested(1, 2), nested(1, 3), nested(2, 1),
         nested(2, 2), nested(3, 4));
  n = 0;
  for (i = 0; i < 6; i++) {
    switch (i) {
      case 1:
        continue;
      case 3:
        n = n + 100;
        break;
      case 5:
        n = n + 1000;
    }
    n++;
  }
  printf("%d\n", n);
  switch (n) {
  }
  switch (n)
    default:
      puts("lone default");
}
