/* Returning from main ends the program with status 0 whatever main returns,
   after the output it left in its buffers has been written. */
main()
{
  printf("no newline at the end");
  return 5;
}
