/* Writes the string s and a newline to the standard output; 0, or EOF. */
puts(s) char *s;
{
  if (fputs(s, 1) == -1) return -1;
  return fputc('\n', 1) == -1 ? -1 : 0;
}
