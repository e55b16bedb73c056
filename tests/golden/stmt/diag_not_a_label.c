/* Names the parameter a as the target of a goto. */
f(a) int a; {
  goto a;
}
