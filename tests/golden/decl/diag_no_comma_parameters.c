/* Lists two parameters with no comma between them. */
f(a b) int a; int b; { }
