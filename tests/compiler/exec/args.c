/* argc and argv from the command tail: words split at blanks; argv[0] is the
   program's path and argv[argc] is 0. */
main(argc, argv) int argc; int *argv;
{
  int i;
  char *s;
  printf("%d\n", argc);
  for (i = 1; i < argc; i++) {
    s = argv[i];
    printf("[%s] %d\n", s, strlen(s));
  }
  printf("%d\n", argv[argc]);
  s = argv[0];
  printf("%d\n", strlen(s) > 0);
}
