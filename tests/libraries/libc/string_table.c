/* The string and memory functions on a table of cases; the host's C library
   must agree. Comparisons print only their sign. */
#ifdef HOST
#include <stdio.h>
#include <string.h>
#endif

/* Results are reduced to values that don't depend on addresses or on the size of a comparison's
   result, then printed in groups. The writing calls share buf, and several cases print bytes that
   an earlier call left there, so their order matters. */
sign(n) int n;
{
  return n < 0 ? -1 : n > 0;
}

/* The offset of p in s, or -1 for no pointer. */
at(p, s) char *p; char *s;
{
  return p ? p - s : -1;
}

main()
{
  char buf[40];
  char *s;
  char *t;
  int i;
  s = "hello, world";
  printf("%d %d %d %d\n", sign(strcmp("abc", "abd")), sign(strcmp("b", "a")),
         sign(strcmp("", "")), sign(strcmp("ab", "abc")));
  /* Bytes compare as unsigned char: \377 is 255 and sorts above 'a', even where plain char is
     signed. */
  printf("%d %d %d %d\n", sign(strcmp("abc", "ab")), sign(strcmp("\377", "a")),
         sign(strcmp("a", "\377")), sign(strcmp("x\200", "x\177")));
  printf("%d %d %d\n", sign(strncmp("abcx", "abcy", 3)), sign(strncmp("abcx", "abcy", 4)),
         sign(strncmp("a", "b", 0)));
  printf("%d %d %d %d\n", at(strchr(s, 'o'), s), at(strrchr(s, 'o'), s),
         at(strchr(s, 'z'), s), at(strrchr(s, 0), s));
  t = "a\377b";
  /* The searched value is converted to char, so 0x162 becomes 0x62, 'b', found at offset 2. */
  printf("%d %d %d %d\n", at(strchr(s, 0), s), at(strchr(t, '\377'), t),
         at(strchr(t, 0x162), t), at(strchr("", 'a'), ""));
  printf("%d %d %d %d\n", at(strstr(s, "world"), s), at(strstr(s, "o, w"), s),
         at(strstr(s, "worlds"), s), at(strstr(s, ""), s));
  printf("%d %d %d %d\n", strspn(s, "leh"), strspn(s, "xyz"), strcspn(s, ", "),
         strcspn(s, "XYZ"));
  printf("%d %d\n", at(strpbrk(s, "wd"), s), at(strpbrk(s, "qz"), s));
  memset(buf, 'x', 20);
  /* Pads with zeros up to 6 bytes, so buf[3] and buf[5] are 0 while buf[6] keeps its 'x'. */
  strncpy(buf, "abc", 6);
  printf("%d %d %d %d %c\n", buf[2], buf[3], buf[5], buf[6], buf[6]);
  strncpy(buf, "abcdef", 3);
  printf("%c%c%c%c\n", buf[0], buf[1], buf[2], buf[3]);
  strcpy(buf, "ab");
  strncat(buf, "cdef", 2);
  strcat(buf, "!");
  strncat(buf, "xy", 9);
  printf("%s %d\n", buf, strlen(buf));
  printf("%d %d %d\n", sign(memcmp("ab\0c", "ab\0d", 4)), sign(memcmp("abc", "abd", 2)),
         sign(memcmp("\377", "a", 1)));
  printf("%d %d %d\n", memcmp("ab", "xy", 0), sign(memcmp("a\377", "a\001", 2)),
         memcmp(s, s, 12));
  i = strcpy(buf + 1, s) == buf + 1;
  /* Only buf[0] changes, so buf + 1 still holds the whole copy of s. */
  t = strcpy(buf, "");
  printf("[%s] %d %d %s\n", t, t == buf, i, buf + 1);
  printf("%d %d\n", at(memchr(s, 'w', 12), s), at(memchr(s, 'w', 5), s));
  strcpy(buf, "0123456789");
  /* The ranges overlap with the target higher; the result must be 0101234789. */
  memmove(buf + 2, buf, 5);
  printf("%s\n", buf);
  strcpy(buf, "0123456789");
  memmove(buf, buf + 3, 5);
  printf("%s\n", buf);
  strcpy(buf, "0123456789");
  memmove(buf + 4, buf + 1, 0);
  memcpy(buf + 1, "xyz", 0);
  memset(buf + 7, '-', 0);
  printf("%s %d %d\n", buf, strlen(""), at(memcpy(buf + 6, "ab", 2), buf));
  memset(buf, 200, 3);
  printf("%s %d %d\n", buf + 3, buf[0] & 255, at(memset(buf + 9, '+', 1), buf));
  /* Moves seven bytes without the terminator; the old tail stays, giving 345ab8+8+. */
  memmove(buf + 1, buf + 3, 7);
  printf("%s\n", buf + 1);
  strcpy(buf, "  one, two,,three ; four ");
  t = strtok(buf, " ,;");
  i = 0;
  while (t) {
    printf("[%s]", t);
    /* A null first argument continues in buf after the previous token. */
    t = strtok(0, " ,;");
    i++;
  }
  printf(" %d\n", i);
  printf("%d\n", strtok(",,,", ",") == 0);
  return 0;
}
