/* Jumps after two nested blocks, only the first declaring a local. */
int x;
f() {
  { int a; a = 1; }
  { x = 2; }
  goto out;
out:
  x = 1;
}
