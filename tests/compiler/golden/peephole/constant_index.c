/* Pointers of three types indexed by constants, stepped or simply read. */
int *ip;
char *cp;
unsigned char *up;
int y;
main()
{
  ip[3]++;
  --cp[1];
  y = up[2]++;
  y = ip[3];
}
