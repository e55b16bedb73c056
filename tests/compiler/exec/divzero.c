/* A division by zero ends the program at once: "Divide error" on the
   standard error and status 3. What was written before stays; the line
   after the division never comes. */
main(argc, argv) int argc; int *argv;
{
  int zero;
  zero = argc - 1;
  puts("dividing");
  printf("%d\n", 100 / zero);
  puts("not reached");
}
