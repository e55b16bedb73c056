int x;
f() {
  for x = 0; x; ) x = 2;
}
