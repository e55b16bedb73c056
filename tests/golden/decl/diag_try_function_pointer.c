/* Declares parameter a as a function rather than a function pointer. */
f(a) int a(); { }
