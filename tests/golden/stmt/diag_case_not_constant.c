/* Uses the variable x as a case value inside a switch. */
int x;
f() {
  switch (x) {
  case x: x = 1;
  }
}
