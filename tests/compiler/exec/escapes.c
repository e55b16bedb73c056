/* Escapes in strings and character constants. */
main()
{
  char *s;
  s = "a\tb\101\60\\\"\'\q";
  while (*s) printf("%d ", *s++);
  printf("\n");
  printf("%d %d %d %d %d\n", '\n', '\t', '\b', '\f', '\0');
  printf("%d %d %d\n", '\'', '\\', '\q');
  printf("%d %d\n", 'ab', 'abc');
  printf("%d %d %d\n", '\377', '\777', '\1234');
  printf("x\ty\n");
  printf("%s%s\n", "\r", "\a");
  /* An octal escape takes at most three digits: \061 is '1' and the 5 stays a character, so s is
     "15". */
  s = "\0615";
  printf("%s %d\n", s, strlen("two\0hidden"));
}
