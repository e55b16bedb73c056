/* Declares b before the body, while the parameter list names a. */
f(a) int b; { }
