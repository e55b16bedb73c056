/* printf, fprintf and sprintf. Arguments are pushed from left to right, so the
   first one lies highest on the stack: each of these functions declares only
   its last parameter, takes the argument count with MIVOARGC() before it calls
   anything, and walks up from the last parameter to the format. */

#include "libio.h"

char digits[] = "0123456789abcdef";
char *sdest;

/* One character to the destination of format: a stream, or sdest when the
   stream is -1. */
fmtput(c, fd) int c; int fd;
{
  if (fd == -1) {
    *sdest++ = c;
    return 1;
  }
  return fputc(c, fd) != EOF;
}

/* Writes the text of s (n characters) padded to width: on the left unless
   left is set, with pad as the fill. Gives the number of characters written. */
fmtpad(fd, s, n, width, left, pad) int fd; char *s; int n; int width; int left; int pad;
{
  int count;
  count = 0;
  while (!left && width > n) {
    fmtput(pad, fd);
    width--;
    count++;
  }
  while (n > 0) {
    fmtput(*s++, fd);
    n--;
    width--;
    count++;
  }
  while (width > 0) {
    fmtput(' ', fd);
    width--;
    count++;
  }
  return count;
}

/* Formats the arguments at ap (ap[0] the format, the next argument below it)
   to fd. Conversions: %d %u %x %o %c %s %%, with the flags '-' (left) and '0'
   (zero fill) and a field width. Gives the number of characters written. */
format(fd, ap) int fd; int *ap;
{
  char *f;
  char *s;
  int c;
  int width;
  int left;
  int pad;
  int n;
  unsigned u;
  unsigned base;
  int neg;
  int count;
  char num[8];
  f = *ap--;
  count = 0;
  while (c = *f++) {
    if (c != '%') {
      fmtput(c, fd);
      count++;
      continue;
    }
    left = 0;
    pad = ' ';
    width = 0;
    if (*f == '-') {
      left = 1;
      f++;
    }
    if (*f == '0') {
      pad = '0';
      f++;
    }
    while (*f >= '0' && *f <= '9') width = width * 10 + *f++ - '0';
    c = *f++;
    base = 0;
    neg = 0;
    switch (c) {
      case 'd':
        n = *ap--;
        u = n;
        if (n < 0) {
          neg = 1;
          u = -n;
        }
        base = 10;
        break;
      case 'u':
        u = *ap--;
        base = 10;
        break;
      case 'x':
        u = *ap--;
        base = 16;
        break;
      case 'o':
        u = *ap--;
        base = 8;
        break;
      case 'c':
        num[0] = *ap--;
        count = count + fmtpad(fd, num, 1, width, left, ' ');
        break;
      case 's':
        s = *ap--;
        count = count + fmtpad(fd, s, strlen(s), width, left, ' ');
        break;
      case 0:
        f--;
        break;
      default:
        fmtput(c, fd);
        count++;
    }
    if (base) {
      s = num + 7;
      n = 0;
      do {
        *--s = digits[u % base];
        u = u / base;
        n++;
      } while (u);
      if (neg) {
        if (pad == '0') {
          fmtput('-', fd);
          count++;
          width--;
        } else {
          *--s = '-';
          n++;
        }
      }
      count = count + fmtpad(fd, s, n, width, left, pad);
    }
  }
  if (fd == -1) *sdest = 0;
  return count;
}

printf(last) int last;
{
  int n;
  n = MIVOARGC();
  return format(1, &last + n - 1);
}

fprintf(last) int last;
{
  int n;
  int *ap;
  n = MIVOARGC();
  ap = &last + n - 1;
  return format(*ap, ap - 1);
}

sprintf(last) int last;
{
  int n;
  int *ap;
  n = MIVOARGC();
  ap = &last + n - 1;
  sdest = *ap;
  return format(-1, ap - 1);
}
