/* Defines the label l twice within one function. */
int x;
f() {
l:
  x = 1;
l:
  x = 2;
}
