/* Char stores of constants in and out of range: 300 keeps 44. */
char c;
main()
{
  c = 300;
  c = -200;
  c = 255;
  c = -128;
  c = 65;
}
