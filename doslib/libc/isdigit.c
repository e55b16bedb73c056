/* 0 to 9; any value outside 0 to 127 (EOF included) is no digit. */
isdigit(c) int c;
{
  return c >= '0' && c <= '9';
}
