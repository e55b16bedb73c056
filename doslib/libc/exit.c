/* Writes out every stream and ends the program with the status (0 to 255). */
exit(status) int status;
{
  flushall();
  _exit(status);
}
