/* Ends a do while at its closing parenthesis, before another statement. */
int x;
f() {
  do x = 1; while (x)
  x = 2;
}
