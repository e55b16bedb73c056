/* Declares the local b after a statement in the same block. */
f() {
  int a;
  a = 1;
  int b;
  b = 2;
}
