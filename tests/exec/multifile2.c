/* The second file of the multifile test. */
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
