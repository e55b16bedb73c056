/* Jumps with goto after a nested block that declared a local. */
int x;
f() {
  { int a; a = 1; }
  goto out;
out:
  x = 1;
}
