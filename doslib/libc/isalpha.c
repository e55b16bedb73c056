/* Letters and case. Only the ASCII letters count; any value outside 0 to
   127 (EOF included) is none, and toupper and tolower give it back
   unchanged. */

/* A to Z. */
isupper(c) int c;
{
  return c >= 'A' && c <= 'Z';
}

/* a to z. */
islower(c) int c;
{
  return c >= 'a' && c <= 'z';
}

/* A to Z and a to z. */
isalpha(c) int c;
{
  return c >= 'A' && c <= 'Z' || c >= 'a' && c <= 'z';
}

/* The letters and 0 to 9. */
isalnum(c) int c;
{
  return isalpha(c) || c >= '0' && c <= '9';
}

/* a to z become A to Z; anything else stays. */
toupper(c) int c;
{
  return c >= 'a' && c <= 'z' ? c - 32 : c;
}

/* A to Z become a to z; anything else stays. */
tolower(c) int c;
{
  return c >= 'A' && c <= 'Z' ? c + 32 : c;
}
