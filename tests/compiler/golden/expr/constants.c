/* Character, octal, hexadecimal and decimal constants, string escapes and constant expressions. */
int x;
unsigned u;
char *p;
int sizes[2+3];
main()
{
  x = 'A';
  x = 0x1F + 017;
  p = "ab";
  p = "a\tb\101";
  p = "ab";
  x = 'ab';
  x = '\n' + '\\';
  x = 32768 / 2;
  x = 0x7FFF / 2;
  x = 70000;
  p = "say \"hi\"";
}
