/* itoa and utoa in several bases, strtol and strtoul at the ends of 16 bits,
   calloc and realloc, %p, a function of its own with a variable argument
   list passed on to vprintf, vfprintf, vsprintf and vsnprintf, and
   sscanf and fscanf of 16-bit values. */

/* log(fmt, ...): formats into a line of its own four ways. */
log(last) int last;
{
  int n;
  int *ap;
  char *fmt;
  char buf[30];
  n = MIVOARGC();
  ap = &last + n - 1;
  fmt = *ap;
  vprintf(fmt, ap - 1);
  vfprintf(1, fmt, ap - 1);
  n = vsprintf(buf, fmt, ap - 1);
  printf("|%s|%d", buf, n);
  n = vsnprintf(buf, 4, fmt, ap - 1);
  printf("|%s|%d\n", buf, n);
}

main()
{
  char buf[20];
  char *p;
  char *q;
  int *w;
  int i;
  int a;
  int b;
  int fp;
  unsigned u;
  printf("%s %s %s %s\n", itoa(-32768, buf, 10), itoa(255, buf + 7, 16),
         utoa(65535, buf + 10, 10), itoa(-1, buf + 16, 36));
  printf("%s %s\n", itoa(5, buf, 2), utoa(65535, buf + 4, 2));
  printf("%d %d %d %d\n", strtol("40000", 0, 10), strtol("-40000", 0, 10),
         strtol("7fff", 0, 16), strtol("8000", 0, 16));
  printf("%u %u %u\n", strtoul("65535", 0, 10), strtoul("65536", 0, 10),
         strtoul("-1", 0, 10));
  w = calloc(10, sizeof(int));
  a = 0;
  for (i = 0; i < 10; i++) a = a | w[i];
  printf("calloc %d %d\n", a, calloc(300, 300) == 0);
  p = malloc(4);
  strcpy(p, "abc");
  q = realloc(p, 3);
  printf("realloc %d %s", q == p, q);
  q = realloc(p, 200);
  printf(" %s %d", q, q != 0);
  p = malloc(8);
  printf(" %d", p != 0);
  printf(" %d %d\n", realloc(0, 5) != 0, realloc(q, 0));
  sprintf(buf, "%p", 0x1a2b);
  printf("%s [%6p] [%-6p]\n", buf, 255, 4096);
  log("<%d %s>", 12, "ab");
  log("[%c%%%y]", 'x');
  a = -1;
  b = -1;
  printf("%d ", sscanf("65535 ffff", "%u %x", &a, &b));
  printf("%u %d\n", a, b);
  fp = fopen("EXECS1.TXT", "w");
  fprintf(fp, "10 twenty\n-30\n");
  fclose(fp);
  fp = fopen("EXECS1.TXT", "r");
  printf("%d ", fscanf(fp, "%d %s", &a, buf));
  printf("%d %s ", a, buf);
  printf("%d %d ", fscanf(fp, "%d", &b), b);
  printf("%d\n", fscanf(fp, "%d", &b));
  fclose(fp);
  remove("EXECS1.TXT");
}
