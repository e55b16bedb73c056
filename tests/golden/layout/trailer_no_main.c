/* Defines a single function that calls callee, with no main. */
caller()
{
  callee();
}
