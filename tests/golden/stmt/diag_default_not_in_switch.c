/* Places a default label directly in a function, with no switch. */
int x;
f() {
  default: x = 1;
}
