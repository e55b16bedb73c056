/* One function calling an undeclared one, in a program without main. */
caller()
{
  callee();
}
