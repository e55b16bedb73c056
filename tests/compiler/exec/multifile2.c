/* The second file of the multifile test: main, using the first file's names. */
extern int shared;
extern char label[];

main()
{
  shared = 20;
  bump(3);
  printf("%d %s %d\n", shared, label, helper(4));
}
