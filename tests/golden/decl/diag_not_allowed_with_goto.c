/* Declares a local in a block after a goto and its label. */
f() {
  goto out;
out:
  { int y; y = 2; }
}
