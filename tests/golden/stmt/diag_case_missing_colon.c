/* Starts a case whose value runs straight into the next statement. */
int x;
f() {
  switch (x) {
  case 1 x = 1;
  }
}
