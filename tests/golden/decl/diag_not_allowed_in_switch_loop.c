/* Declares a local in a loop body nested within a switch. */
f(x) int x; {
  switch (x) {
  case 1: while (x) { int y; y = 2; }
  }
}
