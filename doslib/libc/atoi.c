/* The decimal number at the start of s, after blanks and an optional sign;
   it wraps at 16 bits. */
atoi(s) char *s;
{
  int n;
  int neg;
  while (isspace(*s)) s++;
  neg = 0;
  if (*s == '-') {
    neg = 1;
    s++;
  } else if (*s == '+')
    s++;
  n = 0;
  while (isdigit(*s)) n = n * 10 + *s++ - '0';
  return neg ? -n : n;
}
