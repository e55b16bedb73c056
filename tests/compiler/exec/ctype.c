/* The character tests and case conversions over all values from -1 to 255. */
main()
{
  int c;
  int n[8];
  int i;
  for (i = 0; i < 8; i++) n[i] = 0;
  for (c = -1; c < 256; c++) {
    /* The results are added, not just tested, so the totals count characters only if each call
       gives exactly 1 for yes; another nonzero value would change the printed line. */
    n[0] = n[0] + isdigit(c);
    n[1] = n[1] + isalpha(c);
    n[2] = n[2] + isspace(c);
    n[3] = n[3] + isupper(c);
    n[4] = n[4] + islower(c);
    n[5] = n[5] + isalnum(c);
    n[6] = n[6] + (toupper(c) != c);
    n[7] = n[7] + (tolower(c) != c);
  }
  for (i = 0; i < 8; i++) printf("%d ", n[i]);
  printf("\n");
  printf("%c%c%c%c %d %d\n", toupper('a'), tolower('B'), toupper('5'), tolower('z'), isspace(' '),
         isdigit('a'));
}
