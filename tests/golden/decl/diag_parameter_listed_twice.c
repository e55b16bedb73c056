/* Lists the name a twice as a parameter but declares it once. */
f(a, a) int a; { }
