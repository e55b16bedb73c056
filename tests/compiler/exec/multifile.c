/* Each source file is a module of its own, compiled by its own mivo run: this
   file defines globals and functions; multifile2.c sees the globals through
   its extern declarations and calls the functions without any. */
int shared;
char label[] = "two files";

bump(n) int n;
{
  shared = shared + n;
}

helper(x) int x;
{
  return x * shared;
}
