/* Strings and memory blocks. */

strlen(s) char *s;
{
  char *p;
  p = s;
  while (*p) p++;
  return p - s;
}

/* The loop tests each character after storing it, so the zero byte is copied too. */
strcpy(d, s) char *d; char *s;
{
  char *p;
  p = d;
  while (*p++ = *s++);
  return d;
}

strcat(d, s) char *d; char *s;
{
  char *p;
  p = d;
  while (*p) p++;
  while (*p++ = *s++);
  return d;
}

/* Compares as unsigned chars: below 0, 0 or above 0. */
strcmp(a, b) char *a; char *b;
{
  while (*a == *b) {
    if (*a == 0) return 0;
    a++;
    b++;
  }
  return (*a & 255) - (*b & 255);
}

/* n is signed: zero or below compares nothing and gives 0. */
strncmp(a, b, n) char *a; char *b; int n;
{
  while (n > 0) {
    if (*a != *b) return (*a & 255) - (*b & 255);
    if (*a == 0) return 0;
    a++;
    b++;
    n--;
  }
  return 0;
}

strchr(s, c) char *s; int c;
{
  c = c & 255;
  while ((*s & 255) != c) {
    /* Tested after the match, so a c of 0 finds the zero byte itself. */
    if (*s == 0) return 0;
    s++;
  }
  return s;
}

memset(d, c, n) char *d; int c; unsigned n;
{
  char *p;
  p = d;
  while (n) {
    *p++ = c;
    n--;
  }
  return d;
}

/* Copies upwards, so d must not start inside the block after s: bytes there would be overwritten
   before they are read. */
memcpy(d, s, n) char *d; char *s; unsigned n;
{
  char *p;
  p = d;
  while (n) {
    *p++ = *s++;
    n--;
  }
  return d;
}
