/* Several source files in one mivo run form one program text: this file
   defines globals and functions that multifile2.c, compiled after it in the
   same run, uses without declaring them again. */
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
