/* Numbers to text in a base from 2 to 36 (digits above 9 are lower-case
   letters). Each writes into buf, which needs room for 17 characters in base
   2 and 7 in base 10, ends it with a zero byte and gives buf. */

/* The unsigned number u. */
utoa(u, buf, base) unsigned u; char *buf; unsigned base;
{
  char tmp[17];
  char *p;
  char *d;
  char *digs;
  digs = "0123456789abcdefghijklmnopqrstuvwxyz";
  p = tmp + 16;
  *p = 0;
  do {
    *--p = digs[u % base];
    u = u / base;
  } while (u);
  d = buf;
  while (*d++ = *p++);
  return buf;
}

/* The number n: signed (with a minus sign) in base 10, as an unsigned
   number in the other bases. */
itoa(n, buf, base) int n; char *buf; int base;
{
  if (base == 10 && n < 0) {
    *buf = '-';
    utoa(-n, buf + 1, 10);
    return buf;
  }
  return utoa(n, buf, base);
}
