/* Blank, tab, newline, vertical tab, form feed and carriage return. */
isspace(c) int c;
{
  return c == ' ' || c >= 9 && c <= 13;
}
