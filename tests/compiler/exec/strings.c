/* The string and memory functions of the C library, atoi and abs. */
char big[30];

/* Reduces a strcmp result to -1, 0 or 1, since C fixes only its sign, not its size. */
sign(n) int n;
{
  return n < 0 ? -1 : n > 0;
}

main()
{
  char buf[20];
  char *p;
  printf("%d %d\n", strlen(""), strlen("four"));
  strcpy(buf, "abc");
  strcat(buf, "def");
  strcat(buf, "");
  printf("%s %d\n", buf, strlen(buf));
  printf("%d %d %d %d\n", sign(strcmp("abc", "abc")), sign(strcmp("abc", "abd")),
         sign(strcmp("b", "abc")), sign(strcmp("ab", "abc")));
  printf("%d %d\n", sign(strcmp("\200", "a")), strncmp("abcx", "abcy", 3));
  p = strchr(buf, 'd');
  printf("%s %d\n", p, strchr(buf, 'z'));
  /* Searching for 0 finds the terminator, so the difference is the length, 6. */
  printf("%d\n", strchr(buf, 0) - buf);
  /* 29 dashes leave the last byte of the zeroed global as terminator. */
  memset(big, '-', 29);
  memcpy(big + 3, "copy", 4);
  printf("%s\n", big);
  printf("%d %d %d %d %d\n", atoi("123"), atoi("  -45x"), atoi("+7"), atoi("x"), atoi("40000"));
  printf("%d %d %d\n", abs(-5), abs(5), abs(-32768));
  printf("%s\n", strcpy(buf, "returned"));
}
