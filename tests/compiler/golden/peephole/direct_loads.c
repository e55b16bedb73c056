/* Loads whose address is fixed beforehand: names behind *&, functions, array elements. */
char c;
char *cp;
unsigned char *up;
int y;
int a[5];
char s[4];
main()
{
  c = *&cp;
  y = *&up;
  y = *f;
  y = *(f + 1);
  y = a[3];
  y = *a;
  c = *s;
}
