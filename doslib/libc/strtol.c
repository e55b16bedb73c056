/* Numbers in a base: strtol and strtoul. */

int _stover;

/* The value of the digit c in bases up to 36, or 99. */
_stdigit(c) int c;
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

/* The number at the start of s after white space and an optional sign, in
   base 2 to 36 (letters are the digits from 10 up); base 0 reads 0x... as
   hexadecimal, 0... as octal and anything else as decimal, and base 16 allows
   a 0x prefix. When end is not 0, *end gets the address of the first
   character not used (s itself when there is no number). Sets *neg to the
   sign and _stover when the magnitude does not fit in 16 bits. */
_strtou(s, end, base, neg) char *s; int *end; int base; int *neg;
{
  char *p;
  unsigned u;
  unsigned d;
  unsigned b;
  int any;
  p = s;
  *neg = 0;
  _stover = 0;
  while (isspace(*p)) p++;
  if (*p == '-') {
    *neg = 1;
    p++;
  } else if (*p == '+')
    p++;
  if ((base == 0 || base == 16) && *p == '0' && (p[1] == 'x' || p[1] == 'X') &&
      _stdigit(p[2]) < 16) {
    p = p + 2;
    base = 16;
  } else if (base == 0)
    base = *p == '0' ? 8 : 10;
  b = base;
  u = 0;
  any = 0;
  while ((d = _stdigit(*p)) < b) {
    if (u > (65535 - d) / b) _stover = 1;
    u = u * b + d;
    any = 1;
    p++;
  }
  if (end) *end = any ? p : s;
  return u;
}

/* strtol(s, end, base): the signed number; out of range it gives 32767 or
   -32768. */
strtol(s, end, base) char *s; int *end; int base;
{
  unsigned u;
  int neg;
  u = _strtou(s, end, base, &neg);
  if (neg) {
    if (_stover || u > 32768) return -32768;
    return -u;
  }
  if (_stover || u > 32767) return 32767;
  return u;
}

/* strtoul(s, end, base): the unsigned number (a minus sign negates it, as
   the C standard says); out of range it gives 65535. */
strtoul(s, end, base) char *s; int *end; int base;
{
  unsigned u;
  int neg;
  u = _strtou(s, end, base, &neg);
  if (_stover) return 65535;
  return neg ? -u : u;
}
