/* Spans of characters. */

/* The length of the start of s made only of characters of set. */
strspn(s, set) char *s; char *set;
{
  char *p;
  char *q;
  for (p = s; *p; p++) {
    for (q = set; *q && *q != *p; q++);
    if (*q == 0) break;
  }
  return p - s;
}

/* The length of the start of s made only of characters not in set. */
strcspn(s, set) char *s; char *set;
{
  char *p;
  char *q;
  for (p = s; *p; p++) {
    for (q = set; *q && *q != *p; q++);
    if (*q) break;
  }
  return p - s;
}

/* The first character of s that is in set, or 0. */
strpbrk(s, set) char *s; char *set;
{
  s = s + strcspn(s, set);
  return *s ? s : 0;
}
