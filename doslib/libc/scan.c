/* The input engine of the scanf family. A front end sets _sget to the
   function that gives the next input character (EOF at the end) and _sback
   to the one that pushes one character back, and calls _doscan with the
   format and the address of the first pointer argument; each later argument
   lies one word lower (ap[0], ap[-1], ...). */

int _sget;
int _sback;

/* Whether c is white space (as isspace, which this module does not pull in). */
_sspace(c) int c;
{
  return c == ' ' || c >= 9 && c <= 13;
}

/* The value of the digit c in bases up to 16, or 99. */
_sdigit(c) int c;
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

/* Reads input by the format and stores through the pointer arguments; gives
   the number of items stored, or EOF when the input ended before the first
   conversion. Conversions: %d (optional sign, decimal), %i (a 0x prefix
   means hexadecimal, a leading 0 octal), %u, %x (an optional 0x), %o, each
   stored as an int through an int pointer; %c (width characters, 1 by
   default, not ended by a zero byte), %s (a word up to white space) and
   %[...] (characters of the set, where a-z stands for a range; %[^...]
   characters outside it; a ] first belongs to the set), stored through a char pointer with a zero byte after
   them; %n stores the number of characters read so far; %% matches a %
   after any white space.
   A width limits the characters read; * reads without storing; h and l are
   accepted and ignored. White space in the format skips any white space of
   the input; other characters must match. Numbers wrap at 16 bits. */
_doscan(fmt, ap) char *fmt; int *ap;
{
  int c;
  int d;
  int conv;
  int width;
  int skip;
  int count;
  int done;
  int ok;
  int neg;
  int any;
  int inv;
  int in;
  unsigned u;
  unsigned base;
  char *p;
  char *set;
  char *p2;
  int *ip;
  count = 0;
  done = 0;
  ok = 0;
  while (c = *fmt++) {
    if (_sspace(c)) {
      do {
        d = _sget();
        if (d != -1) done++;
      } while (_sspace(d));
      if (d != -1) {
        _sback(d);
        done--;
      }
      continue;
    }
    if (c != '%' || *fmt == '%') {
      d = _sget();
      if (c == '%') {
        /* %% skips white space first, as a conversion does */
        fmt++;
        while (_sspace(d)) {
          done++;
          d = _sget();
        }
      }
      if (d == c) {
        done++;
        continue;
      }
      if (d == -1) return ok ? count : -1;
      _sback(d);
      return count;
    }
    skip = 0;
    if (*fmt == '*') {
      skip = 1;
      fmt++;
    }
    width = 0;
    while (*fmt >= '0' && *fmt <= '9') width = width * 10 + *fmt++ - '0';
    while (*fmt == 'h' || *fmt == 'l') fmt++;
    conv = *fmt++;
    if (conv == 0) break;
    if (width == 0) width = conv == 'c' ? 1 : 32767;
    if (conv != 'c' && conv != '[' && conv != 'n') {
      do {
        d = _sget();
        if (d != -1) done++;
      } while (_sspace(d));
      if (d == -1) return ok ? count : -1;
      _sback(d);
      done--;
    }
    if (conv == 'n') {
      if (!skip) {
        ip = *ap--;
        *ip = done;
      }
      continue;
    }
    if (conv == 'c' || conv == 's' || conv == '[') {
      inv = 0;
      set = fmt;
      if (conv == '[') {
        if (*fmt == '^') {
          inv = 1;
          fmt++;
        }
        set = fmt;
        if (*fmt == ']') fmt++;
        while (*fmt && *fmt != ']') fmt++;
      }
      p = skip ? 0 : *ap;
      any = 0;
      while (any < width) {
        d = _sget();
        if (d == -1) break;
        if (conv == 's' && _sspace(d)) {
          _sback(d);
          break;
        }
        if (conv == '[') {
          in = 0;
          for (p2 = set; p2 < fmt; p2++)
            if (p2[1] == '-' && p2 + 2 < fmt) {
              if (d >= (*p2 & 255) && d <= (p2[2] & 255)) in = 1;
              p2 = p2 + 2;
            } else if ((*p2 & 255) == d)
              in = 1;
          if (in == inv) {
            _sback(d);
            break;
          }
        }
        if (p) *p++ = d;
        any++;
        done++;
      }
      if (conv == '[' && *fmt) fmt++;
      if (any == 0) return d == -1 && ok == 0 ? -1 : count;
      ok++;
      if (!skip) {
        if (conv != 'c') *p = 0;
        ap--;
        count++;
      }
      continue;
    }
    base = 10;
    if (conv == 'x' || conv == 'X') base = 16;
    else if (conv == 'o') base = 8;
    else if (conv == 'i') base = 0;
    else if (conv != 'd' && conv != 'u') return count;
    neg = 0;
    any = 0;
    u = 0;
    in = 0;
    d = _sget();
    if ((d == '-' || d == '+') && in < width) {
      neg = d == '-';
      in++;
      d = _sget();
    }
    if (d == '0' && in < width && (base == 0 || base == 16)) {
      any = 1;
      in++;
      d = _sget();
      if ((d == 'x' || d == 'X') && in < width) {
        base = 16;
        in++;
        d = _sget();
      } else if (base == 0)
        base = 8;
    }
    if (base == 0) base = 10;
    while (in < width && _sdigit(d) < base) {
      u = u * base + _sdigit(d);
      any = 1;
      in++;
      d = _sget();
    }
    if (d != -1) _sback(d);
    done = done + in;
    if (!any) return d == -1 && in == 0 && ok == 0 ? -1 : count;
    ok++;
    if (!skip) {
      ip = *ap--;
      *ip = neg ? -u : u;
      count++;
    }
  }
  return count;
}
