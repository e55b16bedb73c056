/* Declares a local in a block directly under a case label. */
f(x) int x; {
  switch (x) {
  case 1: { int y; y = 2; }
  }
}
