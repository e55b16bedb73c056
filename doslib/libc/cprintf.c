/* cprintf(fmt, ...): printf's formatting (at most 255 characters of
   output; the rest is cut off) written to the screen with cputs. Gives the
   number of characters written. */
cprintf(last) int last;
{
  int n;
  int *ap;
  char buf[256];
  n = MIVOARGC();
  ap = &last + n - 1;
  n = vsnprintf(buf, 256, *ap, ap - 1);
  cputs(buf);
  return n > 255 ? 255 : n;
}
