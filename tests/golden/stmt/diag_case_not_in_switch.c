/* Places a case label directly in a function, with no switch. */
int x;
f() {
  case 1: x = 1;
}
