/* Letters and case. Only the ASCII letters count; any value outside 0 to
   127 (EOF included) is none, and toupper and tolower give it back
   unchanged. */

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
  return c >= 'A' && c <= 'Z' || c >= 'a' && c <= 'z';
}

isalnum(c) int c;
{
  return isalpha(c) || c >= '0' && c <= '9';
}

toupper(c) int c;
{
  return c >= 'a' && c <= 'z' ? c - 32 : c;
}

tolower(c) int c;
{
  return c >= 'A' && c <= 'Z' ? c + 32 : c;
}
