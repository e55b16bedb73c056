/* Every character class and case change for EOF, 0 to 130 and 255; the host's
   C locale must agree. */
#ifdef HOST
#include <stdio.h>
#include <ctype.h>
#endif

main()
{
  int c;
  for (c = -1; c < 131; c++) {
    printf("%d %d%d%d%d%d%d%d%d%d%d%d %d %d\n", c, isalpha(c) != 0, isdigit(c) != 0,
           isalnum(c) != 0, isspace(c) != 0, isupper(c) != 0, islower(c) != 0,
           isxdigit(c) != 0, isprint(c) != 0, isgraph(c) != 0, ispunct(c) != 0,
           iscntrl(c) != 0, toupper(c), tolower(c));
    if (c == 130) c = 254;
  }
  return 0;
}
