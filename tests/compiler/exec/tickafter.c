/* The timer keeps ticking after the program has written to its standard
   output: under mivo-dos run each write goes through the starter, which must
   give interrupts back on. A frozen clock() would keep this waiting until
   the time limit. */
main()
{
  unsigned c0;
  int n;
  for (n = 0; n < 3; n++) {
    printf("tick %d\n", n);
    c0 = clock();
    while (clock() == c0)
      ;
  }
  puts("done");
}
