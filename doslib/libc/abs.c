/* The absolute value; abs(-32768) is -32768. */
abs(n) int n;
{
  return n < 0 ? -n : n;
}
