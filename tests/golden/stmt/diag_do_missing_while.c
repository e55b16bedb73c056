/* Follows a do body with until in the place of while. */
int x;
f() {
  do x = 1; until (x);
}
