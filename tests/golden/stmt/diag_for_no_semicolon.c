/* Runs the for initialiser into its condition with no separator. */
int x;
f() {
  for (x = 0 x < 3; x = x + 1) x = 2;
}
