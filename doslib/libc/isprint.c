/* The printing and control characters of ASCII; any value outside 0 to 127
   (EOF included) is in none of these classes. */

/* The visible characters and the blank (32 to 126). */
isprint(c) int c;
{
  return c >= 32 && c <= 126;
}

/* The visible characters (33 to 126). */
isgraph(c) int c;
{
  return c > 32 && c <= 126;
}

/* The visible characters that are neither letters nor digits. */
ispunct(c) int c;
{
  return c > 32 && c <= 126 && !isalnum(c);
}

/* The control characters: 0 to 31 and 127. */
iscntrl(c) int c;
{
  return c >= 0 && c < 32 || c == 127;
}

/* 0 to 9, a to f, A to F. */
isxdigit(c) int c;
{
  return c >= '0' && c <= '9' || c >= 'a' && c <= 'f' || c >= 'A' && c <= 'F';
}
