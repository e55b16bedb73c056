/* Declares b beside a, though the parameter list names only a. */
f(a) int a, b; { }
