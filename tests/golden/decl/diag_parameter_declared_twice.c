/* Declares parameter a twice with different types, and b not at all. */
f(a, b) int a; char *a; { return a; }
