/* Character classes of the ASCII letters, digits and white space; any value
   outside 0 to 127 is in none of them. */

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

isspace(c) int c;
{
  return c == ' ' || c >= 9 && c <= 13;
}

toupper(c) int c;
{
  return islower(c) ? c - 32 : c;
}

tolower(c) int c;
{
  return isupper(c) ? c + 32 : c;
}
