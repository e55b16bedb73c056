int x;
f() {
  x = 1;
