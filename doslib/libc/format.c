/* The formatting engine of the printf family. A front end sets _fput to the
   function that takes each character and calls _doprnt with the format and
   the address of the first argument after it. Arguments are pushed from left
   to right, one word each, so each later argument lies one word lower:
   ap[0], ap[-1], ... */

int _fput;
int _pcount;

/* One character out. */
_pout(c) int c;
{
  _fput(c);
  _pcount++;
}

/* n copies of the character c. */
_ppad(c, n) int c; int n;
{
  while (n-- > 0) _pout(c);
}

/* Formats to _fput and gives the number of characters written.
   Conversions: %d %i %u %x %X %o %c %s %p %%; flags - + space # 0; a width
   and a precision, each a number or * (taken from the next argument; a
   negative width means -, a negative precision none); the length letters h
   and l are accepted and ignored (every argument is one 16-bit word). The
   precision gives the least number of digits of an integer (.0 with the value
   0 gives no digits) and the most characters of a string. %p writes the
   address as four upper-case hexadecimal digits. An unknown conversion is
   written as it stands and takes no argument; a % at the end of the format
   writes nothing. */
_doprnt(f, ap) char *f; int *ap;
{
  char *start;
  char *s;
  char *digs;
  int *ap0;
  int c;
  int flags;
  int width;
  int prec;
  int n;
  int zeros;
  int pre;
  int neg;
  unsigned u;
  unsigned base;
  char prefix[2];
  char num[8];
  _pcount = 0;
  while (c = *f++) {
    if (c != '%') {
      _pout(c);
      continue;
    }
    start = f - 1;
    ap0 = ap;
    /* flags: 1 left, 2 plus, 4 space, 8 alternative form, 16 zero fill */
    flags = 0;
    while (1) {
      c = *f;
      if (c == '-') flags = flags | 1;
      else if (c == '+') flags = flags | 2;
      else if (c == ' ') flags = flags | 4;
      else if (c == '#') flags = flags | 8;
      else if (c == '0') flags = flags | 16;
      else break;
      f++;
    }
    width = 0;
    if (*f == '*') {
      f++;
      width = *ap--;
      if (width < 0) {
        flags = flags | 1;
        width = -width;
      }
    } else
      while (*f >= '0' && *f <= '9') width = width * 10 + *f++ - '0';
    prec = -1;
    if (*f == '.') {
      f++;
      prec = 0;
      if (*f == '*') {
        f++;
        prec = *ap--;
        if (prec < 0) prec = -1;
      } else
        while (*f >= '0' && *f <= '9') prec = prec * 10 + *f++ - '0';
    }
    while (*f == 'h' || *f == 'l') f++;
    c = *f++;
    base = 0;
    neg = 0;
    pre = 0;
    digs = "0123456789abcdef";
    switch (c) {
      case 'd':
      case 'i':
        u = *ap--;
        if (u & 0x8000) {
          neg = 1;
          u = -u;
        }
        base = 10;
        break;
      case 'u':
        u = *ap--;
        base = 10;
        break;
      case 'X':
        digs = "0123456789ABCDEF";
      case 'x':
        u = *ap--;
        base = 16;
        if ((flags & 8) && u) {
          prefix[0] = '0';
          prefix[1] = c;
          pre = 2;
        }
        break;
      case 'o':
        u = *ap--;
        base = 8;
        break;
      case 'p':
        u = *ap--;
        base = 16;
        digs = "0123456789ABCDEF";
        prec = 4;
        break;
      case 'c':
        num[0] = *ap--;
        s = num;
        n = 1;
        break;
      case 's':
        s = *ap--;
        n = 0;
        while ((prec < 0 || n < prec) && s[n]) n++;
        break;
      case '%':
        _pout('%');
        continue;
      case 0:
        f--;
        ap = ap0;
        continue;
      default:
        ap = ap0;
        while (start < f) _pout(*start++);
        continue;
    }
    if (base) {
      s = num + 8;
      n = 0;
      if (prec != 0 || u != 0)
        do {
          *--s = digs[u % base];
          u = u / base;
          n++;
        } while (u);
      zeros = 0;
      if (prec > n) zeros = prec - n;
      if (c == 'o' && (flags & 8) && zeros == 0 && (n == 0 || *s != '0')) zeros = 1;
      if (c == 'd' || c == 'i') {
        if (neg) prefix[0] = '-';
        else if (flags & 2) prefix[0] = '+';
        else if (flags & 4) prefix[0] = ' ';
        if (neg || (flags & 6)) pre = 1;
      }
      if ((flags & 17) == 16 && prec < 0 && width > pre + zeros + n)
        zeros = width - pre - n;
    } else {
      zeros = 0;
      pre = 0;
    }
    width = width - pre - zeros - n;
    if ((flags & 1) == 0) _ppad(' ', width);
    if (pre) _pout(prefix[0]);
    if (pre > 1) _pout(prefix[1]);
    _ppad('0', zeros);
    while (n-- > 0) _pout(*s++);
    if (flags & 1) _ppad(' ', width);
  }
  return _pcount;
}
