/* Character classes of ASCII; any value outside 0 to 127 (EOF included) is
   in none of them, and toupper and tolower give it back unchanged. */

isdigit(c) int c;
{
  return c >= '0' && c <= '9';
}

isupper(c) int c;
{
  return c >= 'A' && c <= 'Z';
}

islower(c) int c;
{
  return c >= 'a' && c <= 'z';
}

isalpha(c) int c;
{
  return isupper(c) || islower(c);
}

isalnum(c) int c;
{
  return isalpha(c) || isdigit(c);
}

/* Blank, tab, newline, vertical tab, form feed and carriage return. */
isspace(c) int c;
{
  return c == ' ' || c >= 9 && c <= 13;
}

/* 0 to 9, a to f, A to F. */
isxdigit(c) int c;
{
  return isdigit(c) || c >= 'a' && c <= 'f' || c >= 'A' && c <= 'F';
}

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
  return isgraph(c) && !isalnum(c);
}

/* The control characters: 0 to 31 and 127. */
iscntrl(c) int c;
{
  return c >= 0 && c < 32 || c == 127;
}

toupper(c) int c;
{
  return islower(c) ? c - 32 : c;
}

tolower(c) int c;
{
  return isupper(c) ? c + 32 : c;
}
