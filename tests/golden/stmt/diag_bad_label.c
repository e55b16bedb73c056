/* Gives goto a number in place of a label name. */
f() {
  goto 5;
}
