/* exit(n) writes out the buffered output and ends with status n. */
main()
{
  printf("before exit");
  fputc('!', 1);
  exit(3);
  puts("not reached");
}
