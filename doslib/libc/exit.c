/* Writes out every stream and ends the program with the status (0 to 255);
   after a stack overflow (_stkchk) the program ends with "Stack overflow"
   and status 3 instead, without writing out the streams. */
exit(status) int status;
{
  _stkchk();
  flushall();
  _exit(status);
}
