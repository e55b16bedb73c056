/* Gives one switch two default labels that store different values. */
int x;
f() {
  switch (x) {
  default: x = 1;
  default: x = 2;
  }
}
