/* The smallest program: puts and printf from the C library. */
main()
{
  puts("hello, world");
  printf("%d %s\n", 42, "ok");
}
