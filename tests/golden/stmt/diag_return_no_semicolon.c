/* Follows a return value directly with the function's closing brace. */
int x;
f() {
  return x
}
