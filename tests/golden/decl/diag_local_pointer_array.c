/* Declares a local array of three char pointers. */
f() {
  char *p[3];
}
